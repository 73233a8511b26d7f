// The add-level dialog over the chosen tree and its current node: what it
// offers, how it checks a typed code, and what Accept refuses.

#include "ModuleForms.h"

#include "maintenance/DGnOsgar.h"
#include "maintenance/UGnFerulAdd.h"
#include "maintenance/Ugnosgar.h"

#include <QImage>
#include <QTest>

namespace {

// Fixture for driving the modal add-level dialog: a test starts the module, chooses a tree and
// clicks a node, then mostrar shows the dialog and runs the test's keystrokes from inside the
// modal loop. What holds only while the dialog is up, such as focus, is copied into locals there
// and checked after mostrar returns; the messages wait in presenter.
class FerulAdd : public ModuleForms {
protected:
    // Shows the dialog as the add items do, for the node current now, and
    // runs act once it is up; returns the dialog's result.
    TModalResult mostrar(int16_t siguiente, const std::function<void(TfrmFerulAdd &)> &act)
    {
        // Installed before ShowModal, which does not return until the dialog closes, so the hook
        // is where the test gets to act. Other forms shown meanwhile are passed over.
        TModalHookScope hook([&](TForm &shown) {
            if (&shown != frmFerulAdd)
                return;
            // Key events and hasFocus need an active window; without the wait the focus checks
            // could fail on timing alone.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&shown));
            act(*frmFerulAdd);
        });
        // 0 adds beside the current node, 1 adds under it. The value also picks what a code is
        // compared with: the node's siblings or its children.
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

}  // namespace

namespace {

// One text typed into the code edit and left with Tab, with the state expected afterwards.
struct LeaveCase {
    const char *name;
    const char *typed;
    const char *message;  // nullptr: none
    // A text that is no number is cleared ("12a" leaves ""), while a number that is refused stays
    // to be corrected ("40000" leaves "40000").
    const char *textAfter;
    // True in just the rows that expect a message: a refused exit returns the focus to the edit.
    bool focusBack;
    // Rows that leave this out skip the check of the list's choice.
    const char *chosen = nullptr;  // the definition a valid code chose in the list
};

class FerulAddLeave : public FerulAdd, public ::testing::WithParamInterface<LeaveCase> {};

}  // namespace

// Tab is what triggers the check, so no Accept is involved and the dialog's result is ignored.
TEST_P(FerulAddLeave, LeavingTheCodeEditChecksTheText)
{
    const LeaveCase &c = GetParam();
    start();
    elegirArbol(1);
    clicNodo(30);  // depth 3: the list holds the one definition of depth 3, code 1
    bool focusBack = false;
    QString text;
    // Beside node 30 means depth 3, so a code is looked up among that depth's definitions: 1 is
    // found, 2 is not.
    mostrar(0, [&](TfrmFerulAdd &f) {
        Teclear(f, QString::fromUtf8(c.typed));
        QTest::keyClick(f.edtCodFerul, Qt::Key_Tab);
        // Lets events posted during the exit run first, so that focus and text are read in their
        // final state.
        QCoreApplication::processEvents();
        // Read while the dialog is up; once it has closed, the edit no longer has the focus
        // whatever the check did.
        focusBack = f.edtCodFerul->hasFocus();
        text = f.edtCodFerul->Text();
    });
    // Compares the whole list, so a second message, or one where none is expected, fails too.
    EXPECT_EQ(presenter.Texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    EXPECT_EQ(text, QString::fromUtf8(c.textAfter));
    EXPECT_EQ(focusBack, c.focusBack);
    presenter.Clear();
    if (c.chosen) {
        EXPECT_EQ(frmFerulAdd->edtNomFerul->KeyValue(), QVariant(QString::fromUtf8(c.typed).toInt()));
        EXPECT_EQ(frmFerulAdd->edtNomFerul->Text(), QString::fromUtf8(c.chosen));
    }
}

// The range ends at 32767: that value gets as far as the definition lookup, while 32768 is stopped
// before it. Messages are compared literally, including the blank that ends the range text.
INSTANTIATE_TEST_SUITE_P(
    FerulAdd, FerulAddLeave,
    ::testing::Values(
        LeaveCase{"Empty", "", nullptr, "", false},
        LeaveCase{"NoNumber", "12a", "'12a' no es un valor válido para esta entrada", "", true},
        LeaveCase{"Zero", "0", "'0' está fuera de rango, digite un valor entre 1 y 32676 ", "0", true},
        LeaveCase{"Negative", "-5", "'-5' está fuera de rango, digite un valor entre 1 y 32676 ", "-5", true},
        LeaveCase{"PastSixteenBits", "40000", "'40000' está fuera de rango, digite un valor entre 1 y 32676 ", "40000",
                  true},
        LeaveCase{"JustPastSixteenBits", "32768", "'32768' está fuera de rango, digite un valor entre 1 y 32676 ",
                  "32768", true},
        LeaveCase{"LargestWithoutDefinition", "32767", "No existe una definición de nivel con ese código", "32767",
                  true},
        // 2 is defined at depths 1 and 2.
        LeaveCase{"DefinedAtOtherDepthsOnly", "2", "No existe una definición de nivel con ese código", "2", true},
        LeaveCase{"Defined", "1", nullptr, "1", false, "Caja"}),
    [](const ::testing::TestParamInfo<LeaveCase> &info) { return std::string(info.param.name); });

namespace {

const char *const kSinDefinicion = "No existe una definición de nivel con ese código";

// One code typed for a given node and kind of addition, then accepted with Return.
struct AcceptCase {
    const char *name;
    int node;
    int16_t siguiente;
    const char *typed;
    const char *message;  // nullptr: none
    // The message is then an exception whose wording is not fixed here; the test checks its kind
    // and that it has a text.
    bool conversionError;
    // mrCancel stands for a refusal: Accept leaves the dialog open, and that result comes from
    // closing it after the test's action.
    TModalResult result;
};

class FerulAddAccept : public FerulAdd, public ::testing::WithParamInterface<AcceptCase> {};

}  // namespace

// Return accepts from within the edit, without the Tab that LeavingTheCodeEditChecksTheText uses.
// An empty edit shows the difference: leaving it is allowed, accepting it is a conversion error.
TEST_P(FerulAddAccept, AcceptRefusesACodeInUseWhereTheNodeGoes)
{
    const AcceptCase &c = GetParam();
    start();
    elegirArbol(1);
    clicNodo(c.node);
    bool openAfterAccept = false;
    const TModalResult result = mostrar(c.siguiente, [&](TfrmFerulAdd &f) {
        Teclear(f, QString::fromUtf8(c.typed));
        QTest::keyClick(f.edtCodFerul, Qt::Key_Return);
        // Both conditions are needed: a form may still be visible when a modal result has already
        // been set to end its loop.
        openAfterAccept = f.Visible() && f.ModalResult() == mrNone;
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(openAfterAccept, c.result != mrOk);
    if (c.conversionError) {
        // ASSERT, because the next lines index the first message.
        ASSERT_EQ(presenter.Messages.size(), 1u);
        EXPECT_EQ(presenter.Messages[0].kind, TMessageKind::Exception);
        EXPECT_FALSE(presenter.Messages[0].text.isEmpty());
    } else {
        EXPECT_EQ(presenter.Texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    }
    presenter.Clear();
}

// Node 10 has the children 20 (code 1) and 21 (code 2). So 2 is taken beside 20 and under 10, but
// 1 is free under 21, where 20's code does not count. A kind of 2 is neither addition: nothing is
// shown and the dialog stays open.
INSTANTIATE_TEST_SUITE_P(
    FerulAdd, FerulAddAccept,
    ::testing::Values(
        AcceptCase{"ASiblingsCode", 20, 0, "2", "Este nivel ya está asignado con anterioridad", false, mrCancel},
        AcceptCase{"TheNodesOwnCode", 20, 0, "1", "Este nivel ya está asignado con anterioridad", false, mrCancel},
        AcceptCase{"AFreeCodeBeside", 20, 0, "3", nullptr, false, mrOk},
        AcceptCase{"AChildsCode", 10, 1, "2", "Este Sub-nivel ya está asignado con anterioridad", false, mrCancel},
        AcceptCase{"AFreeCodeUnder", 10, 1, "3", nullptr, false, mrOk},
        AcceptCase{"ASiblingsCodeIsNoChilds", 21, 1, "1", nullptr, false, mrOk},
        AcceptCase{"NoDefinitionAtTheDepthBeside", 20, 0, "9", kSinDefinicion, false, mrCancel},
        AcceptCase{"DefinedAtAnotherDepthOnlyUnder", 10, 1, "7777", kSinDefinicion, false, mrCancel},
        AcceptCase{"AnEmptyEditBeside", 20, 0, "", nullptr, true, mrCancel},
        AcceptCase{"AnEmptyEditUnder", 10, 1, "", nullptr, true, mrCancel},
        AcceptCase{"NeitherKind", 20, 2, "3", nullptr, false, mrCancel}),
    [](const ::testing::TestParamInfo<AcceptCase> &info) { return std::string(info.param.name); });

// The click moves the focus out of the edit, so the exit check runs first, refuses "12a" and takes
// the focus back, and the click does not accept. With "3" the second click passes both checks.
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
    // mostrar shows the dialog directly and sets no caption, so the picture needs it set here.
    frmFerulAdd->SetCaption("Adición de SubNivel ");
    QImage shot;
    mostrar(1, [&](TfrmFerulAdd &f) {
        Teclear(f, "2");
        QTest::keyClick(f.edtCodFerul, Qt::Key_Tab);
        shot = f.grab().toImage();
    });
    // Pins the dialog's layout. The image counts device pixels, so a display scale other than 1
    // would change these numbers.
    EXPECT_EQ(shot.size(), QSize(496, 157));
    EXPECT_GT(GuardarCaptura(shot, QStringLiteral("add-level-dialog")), 20) << "a real picture, not a blank one";
}
