/*
 * Checks that TZInfoAyuda opens a menu of texts when the mouse goes down on a label it was given.
 * A test hands labels and texts to AsignarEventosMouseDown, clicks through press() and reads the
 * open menu through shown(). Further tests replace the texts, pass values that hold none, and
 * destroy labels and component in both orders.
 */
#include "../forms/FormsTestSupport.h"

#include "ZembalCtl/Zinfoayuda.h"

#include <QStringList>
#include <memory>

namespace {

class InfoAyudaTest : public FormsTest {
protected:
    InfoAyudaTest()
    {
        arbol = new TLabel(&form);
        arbol->SetCaption(QStringLiteral("Arbol"));
        arbol->setGeometry(8, 8, 60, 20);
        otro = new TLabel(&form);
        otro->SetCaption(QStringLiteral("Otro"));
        otro->setGeometry(8, 40, 60, 20);
    }

    // The entries of the menu shown last.
    QStringList shown() const
    {
        // The list stays empty when there is no menu or it is hidden, so an empty result means
        // that nothing is on show.
        QStringList out;
        if (QMenu *m = ayuda.Menu(); m && m->isVisible())
            for (const QAction *a : m->actions())
                out << zforms::StripMnemonic(a->text());
        return out;
    }

    void press(TLabel *label, Qt::MouseButton button = Qt::LeftButton)
    {
        // A menu left open by an earlier press would be read as the answer to this one, so it is
        // hidden first.
        if (QMenu *m = ayuda.Menu())
            m->hide();
        QTest::mousePress(label, button, {}, QPoint(5, 5));
        QTest::mouseRelease(label, button, {}, QPoint(5, 5));
    }

    static QVariant array(const QStringList &texts)
    {
        QVariantList list;
        for (const QString &t : texts)
            list << t;
        return list;
    }

    TTestForm form;
    // Declared after form, so it is destroyed first, while the form still stands.
    TZInfoAyuda ayuda;
    TLabel *arbol = nullptr;
    TLabel *otro = nullptr;
};

TEST_F(InfoAyudaTest, AMouseDownShowsTheTextsOfTheLabelAtTheMouse)
{
    ASSERT_TRUE(ShowActive(form));
    ayuda.AsignarEventosMouseDown({arbol}, array({"Plan de cuentas", "Centros & costos", ""}));
    EXPECT_EQ(ayuda.Textos(arbol), (QStringList{"Plan de cuentas", "Centros & costos", ""}));
    press(arbol);
    ASSERT_NE(ayuda.Menu(), nullptr);
    EXPECT_EQ(shown(), (QStringList{"Plan de cuentas", "Centros & costos", ""}));
    EXPECT_LT((ayuda.Menu()->pos() - arbol->mapToGlobal(QPoint(5, 5))).manhattanLength(), 40);
    press(arbol, Qt::RightButton);
    EXPECT_EQ(shown().size(), 3);
    // A label given nothing shows nothing.
    press(otro);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(InfoAyudaTest, ASecondCallReplacesTheTextsOfItsLabels)
{
    ASSERT_TRUE(ShowActive(form));
    // The null entry among the labels is passed over; the labels on both sides of it get their
    // texts.
    ayuda.AsignarEventosMouseDown({arbol, nullptr, otro}, array({"uno", "dos"}));
    ayuda.AsignarEventosMouseDown({arbol}, QVariant(QStringList{"tres"}));
    EXPECT_EQ(ayuda.Textos(arbol), QStringList{"tres"});
    EXPECT_EQ(ayuda.Textos(otro), (QStringList{"uno", "dos"}));
    press(arbol);
    EXPECT_EQ(shown(), QStringList{"tres"});

    // An array without elements, or a value that is no array: no texts.
    ayuda.AsignarEventosMouseDown({arbol}, QVariantList());
    ayuda.AsignarEventosMouseDown({otro}, QVariant(QStringLiteral("suelto")));
    EXPECT_TRUE(ayuda.Textos(arbol).isEmpty());
    EXPECT_TRUE(ayuda.Textos(otro).isEmpty());
    press(arbol);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(InfoAyudaTest, LabelsAndTheComponentMayGoInEitherOrder)
{
    auto early = std::make_unique<TZInfoAyuda>();
    early->AsignarEventosMouseDown({arbol, otro}, array({"uno"}));
    // One label goes while the component lives, then the component goes while the other label
    // lives.
    delete otro;
    otro = nullptr;
    early.reset();
    // The label's action outlives the component and does nothing.
    press(arbol);
    EXPECT_EQ(ayuda.Menu(), nullptr);
}

}  // namespace
