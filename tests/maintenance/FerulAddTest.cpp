// The add-level dialog over the chosen tree and its current node: what it
// offers, how it checks a typed code, and what Accept refuses.

#include "ModuleForms.h"

#include "maintenance/DGnOsgar.h"
#include "maintenance/UGnFerulAdd.h"
#include "maintenance/Ugnosgar.h"

#include <QImage>
#include <QTest>

namespace {

class FerulAdd : public ModuleForms {
protected:
    // Shows the dialog as the add items do, for the node current now, and
    // runs act once it is up; returns the dialog's result.
    TModalResult mostrar(int16_t siguiente, const std::function<void(TfrmFerulAdd &)> &act)
    {
        TModalHookScope hook([&](TForm &shown) {
            if (&shown != frmFerulAdd)
                return;
            EXPECT_TRUE(QTest::qWaitForWindowActive(&shown));
            act(*frmFerulAdd);
        });
        frmFerulAdd->FsiguienteNivel = siguiente;
        activarPrincipal();
        return frmFerulAdd->ShowModal();
    }

    QStringList entradas() const
    {
        QStringList out;
        for (int i = 0; i < frmFerulAdd->edtNomFerul->count(); ++i)
            out << frmFerulAdd->edtNomFerul->itemText(i);
        return out;
    }
};

} // namespace

TEST_F(FerulAdd, LeavingTheCodeEditChecksTheText)
{
    start();
    elegirArbol(1);
    clicNodo(30); // depth 3: the list holds the one definition of depth 3, code 1
    struct Case {
        const char *typed;
        const char *message; // nullptr: none
        const char *textAfter;
        bool focusBack;
    };
    const Case cases[] = {
        {"", nullptr, "", false},
        {"12a", "'12a' no es un valor válido para esta entrada", "", true},
        {"0", "'0' está fuera de rango, digite un valor entre 1 y 32676 ", "0", true},
        {"-5", "'-5' está fuera de rango, digite un valor entre 1 y 32676 ", "-5", true},
        {"40000", "'40000' está fuera de rango, digite un valor entre 1 y 32676 ", "40000", true},
        {"32768", "'32768' está fuera de rango, digite un valor entre 1 y 32676 ", "32768", true},
        {"32767", "No existe una definición de nivel con ese código", "32767", true},
        {"2", "No existe una definición de nivel con ese código", "2", true}, // defined at depths 1 and 2
        {"1", nullptr, "1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        bool focusBack = false;
        QString text;
        mostrar(0, [&](TfrmFerulAdd &f) {
            Teclear(f, QString::fromUtf8(c.typed));
            QTest::keyClick(f.edtCodFerul, Qt::Key_Tab);
            QCoreApplication::processEvents();
            focusBack = f.edtCodFerul->hasFocus();
            text = f.edtCodFerul->Text();
        });
        EXPECT_EQ(presenter.Texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        EXPECT_EQ(text, QString::fromUtf8(c.textAfter));
        EXPECT_EQ(focusBack, c.focusBack);
        presenter.Clear();
    }
    // The valid code chose its definition in the list.
    EXPECT_EQ(frmFerulAdd->edtNomFerul->KeyValue(), QVariant(1));
    EXPECT_EQ(frmFerulAdd->edtNomFerul->Text(), "Caja");
}

TEST_F(FerulAdd, OffersTheDefinitionsOfTheTargetDepthAndPickingOneWritesItsCode)
{
    start();
    elegirArbol(1);
    clicNodo(10);
    QStringList offered;
    QString code, codeAfterEmptyPick;
    bool listFocused = false;
    mostrar(1, [&](TfrmFerulAdd &f) {
        listFocused = f.edtNomFerul->hasFocus();
        offered = entradas();
        f.edtNomFerul->setCurrentIndex(2);
        emit f.edtNomFerul->activated(2);
        code = f.edtCodFerul->Text();
        // A pick that chose nothing leaves the edit alone.
        f.edtNomFerul->SetKeyValue(QVariant());
        f.edtCodFerul->SetText("77");
        f.edtNomFerulClick(f.edtNomFerul);
        codeAfterEmptyPick = f.edtCodFerul->Text();
    });
    EXPECT_TRUE(listFocused) << "the list comes first in the tab order";
    EXPECT_EQ(offered, (QStringList{"Contabilidad", "Tesoreria", "Planta"})) << "depth 2, under a node of depth 1";
    EXPECT_EQ(code, "3");
    EXPECT_EQ(codeAfterEmptyPick, "77");
    EXPECT_EQ(dm->qryUnNivel->Filter(), "num_nive = 2") << "the filter stays after the dialog";

    // Every show starts empty; a tree without nodes offers depth 1 for a level.
    elegirArbol(3);
    QString textOnShow;
    QVariant keyOnShow{7};
    mostrar(0, [&](TfrmFerulAdd &f) {
        textOnShow = f.edtCodFerul->Text();
        keyOnShow = f.edtNomFerul->KeyValue();
        offered = entradas();
    });
    EXPECT_EQ(textOnShow, "");
    EXPECT_TRUE(keyOnShow.isNull());
    EXPECT_EQ(offered, QStringList{"Sede"});
    EXPECT_EQ(frmFerulAdd->Caption(), "frmFerulAdd") << "the design caption, until a caller sets its own";
}

TEST_F(FerulAdd, AcceptRefusesACodeInUseWhereTheNodeGoes)
{
    const char *const kSinDefinicion = "No existe una definición de nivel con ese código";
    start();
    elegirArbol(1);
    struct Case {
        const char *what;
        int node;
        int16_t siguiente;
        const char *typed;
        const char *message; // nullptr: none
        bool conversionError;
        TModalResult result;
    };
    const Case cases[] = {
        {"a sibling's code", 20, 0, "2", "Este nivel ya está asignado con anterioridad", false, mrCancel},
        {"the node's own code", 20, 0, "1", "Este nivel ya está asignado con anterioridad", false, mrCancel},
        {"a free code beside", 20, 0, "3", nullptr, false, mrOk},
        {"a child's code", 10, 1, "2", "Este Sub-nivel ya está asignado con anterioridad", false, mrCancel},
        {"a free code under", 10, 1, "3", nullptr, false, mrOk},
        {"a sibling's code is no child's", 21, 1, "1", nullptr, false, mrOk},
        {"no definition at the depth, beside", 20, 0, "9", kSinDefinicion, false, mrCancel},
        {"defined at another depth only, under", 10, 1, "7777", kSinDefinicion, false, mrCancel},
        {"an empty edit, beside", 20, 0, "", nullptr, true, mrCancel},
        {"an empty edit, under", 10, 1, "", nullptr, true, mrCancel},
        {"neither kind", 20, 2, "3", nullptr, false, mrCancel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clicNodo(c.node);
        bool openAfterAccept = false;
        const TModalResult result = mostrar(c.siguiente, [&](TfrmFerulAdd &f) {
            Teclear(f, QString::fromUtf8(c.typed));
            QTest::keyClick(f.edtCodFerul, Qt::Key_Return);
            openAfterAccept = f.Visible() && f.ModalResult() == mrNone;
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(openAfterAccept, c.result != mrOk);
        if (c.conversionError) {
            ASSERT_EQ(presenter.Messages.size(), 1u);
            EXPECT_EQ(presenter.Messages[0].kind, TMessageKind::Exception);
            EXPECT_FALSE(presenter.Messages[0].text.isEmpty());
        } else {
            EXPECT_EQ(presenter.Texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        }
        presenter.Clear();
    }
}

TEST_F(FerulAdd, AcceptByMouseAfterARefusedExitNeedsASecondClick)
{
    start();
    elegirArbol(1);
    clicNodo(20);
    bool openAfterFirstClick = false;
    const TModalResult result = mostrar(0, [&](TfrmFerulAdd &f) {
        Teclear(f, "12a");
        QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
        openAfterFirstClick = f.Visible() && f.ModalResult() == mrNone && f.edtCodFerul->hasFocus();
        Teclear(f, "3");
        QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    });
    EXPECT_TRUE(openAfterFirstClick);
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(presenter.Texts(), QStringList{"'12a' no es un valor válido para esta entrada"});
    presenter.Clear();
}

TEST_F(FerulAdd, Screenshot)
{
    start();
    elegirArbol(1);
    clicNodo(10);
    frmFerulAdd->SetCaption("Adición de SubNivel ");
    QImage shot;
    mostrar(1, [&](TfrmFerulAdd &f) {
        Teclear(f, "2");
        QTest::keyClick(f.edtCodFerul, Qt::Key_Tab);
        shot = f.grab().toImage();
    });
    EXPECT_EQ(shot.size(), QSize(496, 157));
    EXPECT_GT(GuardarCaptura(shot, QStringLiteral("add-level-dialog")), 20) << "a real picture, not a blank one";
}
