/*
 * Checks the plain visual controls: layout, focus, visibility, alignment and drawing. Each test
 * builds its controls, on a form where it needs one, then drives them with real mouse and key
 * events or reads their geometry and pixels. The pixel tests rely on positions worked out from the
 * sizes set at their start, so those sizes and the expected numbers have to change together.
 */
#include "FormsTestSupport.h"

#include "forms/Buttons.h"
#include "forms/ExtCtrls.h"
#include "rtl/Exceptions.h"

#include <QRadioButton>

namespace {

using ControlsTest = FormsTest;

TEST_F(ControlsTest, RadioGroupFillsItsColumnsAndTracksTheCheckedItem)
{
    TTestForm form;
    auto *group = new TRadioGroup(&form);
    group->setGeometry(10, 10, 290, 60);
    group->SetCaption(QStringLiteral("  Opciones  "));
    group->SetColumns(3);
    group->Items().Add(QStringLiteral("Anterior"));
    group->Items().Add(QStringLiteral("Siguiente"));
    group->Items().Add(QStringLiteral("Todo"));
    group->SetItemIndex(2);
    int clicks = 0;
    group->OnClick = [&](TObject *) { ++clicks; };
    ASSERT_TRUE(ShowActive(form));

    EXPECT_EQ(group->Caption(), QStringLiteral("  Opciones  "));
    EXPECT_EQ(group->Items().Count(), 3);
    EXPECT_TRUE(group->Button(2)->isChecked());
    // Three columns of one row.
    EXPECT_EQ(group->Button(0)->y(), group->Button(2)->y());
    EXPECT_LT(group->Button(0)->x(), group->Button(1)->x());

    // Five pixels in from the left and at half height, the click lands on the radio mark and not
    // on empty space beside a short caption.
    QTest::mouseClick(group->Button(0), Qt::LeftButton, {}, QPoint(5, group->Button(0)->height() / 2));
    EXPECT_EQ(group->ItemIndex(), 0);
    EXPECT_EQ(clicks, 1);
    // An index of -1 means no choice and has to uncheck all buttons, which a group of exclusive
    // radio buttons does not allow by a click.
    group->SetItemIndex(-1);
    EXPECT_EQ(group->ItemIndex(), -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(group->Button(i)->isChecked());
    EXPECT_EQ(clicks, 1);  // code does not click

    group->SetColumns(2);
    // Three items in two columns need two rows, so items 0 and 1 share the first column and item 2
    // starts the second.
    group->SetItems({QString::fromUtf8("Código"), QStringLiteral("Nombre"), QStringLiteral("Otro")});
    // Lets the pending layout run. Before that the new buttons may not have their positions yet.
    QCoreApplication::processEvents();
    // Filled column by column: two rows in the first column.
    EXPECT_EQ(group->Button(0)->x(), group->Button(1)->x());
    EXPECT_LT(group->Button(0)->x(), group->Button(2)->x());
    group->Items().Delete(2);
    EXPECT_EQ(group->ItemList(), (QStringList{QString::fromUtf8("Código"), QStringLiteral("Nombre")}));
    EXPECT_THROW(group->Items()[2], EListError);
    group->Items().Clear();
    // Past the end of the items there is no button, and the group answers with null instead of
    // raising.
    EXPECT_EQ(group->Button(0), nullptr);
}

TEST_F(ControlsTest, LabelMnemonicMovesTheFocusToItsFocusControl)
{
    TTestForm form;
    auto *label = new TLabel(&form);
    label->SetCaption(QStringLiteral("&Arbol"));
    label->setGeometry(8, 8, 60, 16);
    // With no control to focus, the mnemonic has no use and its mark is left out. Once a focus
    // control is set, the text keeps the mark, from which Qt makes the Alt+A shortcut.
    EXPECT_EQ(label->text(), QStringLiteral("Arbol"));
    auto *first = new TEdit(&form);
    first->setGeometry(8, 60, 60, 22);
    auto *edit = new TEdit(&form);
    edit->setGeometry(8, 24, 60, 22);
    label->SetFocusControl(edit);
    EXPECT_EQ(label->text(), QStringLiteral("&Arbol"));
    ASSERT_TRUE(ShowActive(form));
    // The focus starts on the other edit, so that the shortcut has to move it.
    first->SetFocus();

    QTest::keyClick(first, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(edit->hasFocus());
}

TEST_F(ControlsTest, VisibleIsTheControlsOwnFlag)
{
    TTestForm form;
    auto *button = new TSpeedButton(&form);
    EXPECT_TRUE(button->Visible());
    // A child of a form that is not shown is not visible on screen, though its own flag is already
    // true.
    EXPECT_FALSE(button->isVisible());
    button->SetVisible(false);
    form.Show();
    EXPECT_FALSE(button->Visible());
    button->SetEnabled(false);
    EXPECT_FALSE(button->Enabled());
    form.Close();
}

TEST_F(ControlsTest, AlignedPanelsShareTheParentsArea)
{
    TTestForm form;
    form.resize(400, 300);
    auto *outer = new TPanel(&form);
    outer->setGeometry(0, 0, 400, 300);
    outer->SetBevelOuter(bvRaised);
    outer->SetBevelInner(bvLowered);
    auto *left = new TPanel(outer);
    left->resize(100, 10);
    left->SetAlign(alLeft);
    auto *bottom = new TPanel(outer);
    bottom->resize(10, 19);
    bottom->SetAlign(alBottom);
    auto *rest = new TPanel(outer);
    // The order of making does not decide the layout: the bottom panel takes the full width first,
    // then the left one the height that remains, and the client panel gets the rest.
    rest->SetAlign(alClient);
    form.Show();

    // Inside two bevels of one pixel: 2..397 across, 2..297 down.
    EXPECT_EQ(bottom->geometry(), QRect(2, 279, 396, 19));
    EXPECT_EQ(left->geometry(), QRect(2, 2, 100, 277));
    EXPECT_EQ(rest->geometry(), QRect(102, 2, 296, 277));

    outer->resize(500, 300);
    EXPECT_EQ(rest->geometry(), QRect(102, 2, 396, 277));
    // A hidden panel gives up its place, so the rest grows by 19 to a height of 296.
    bottom->SetVisible(false);
    EXPECT_EQ(rest->geometry(), QRect(102, 2, 396, 296));
    form.Close();
}

TEST_F(ControlsTest, GlyphImagesServeTheNormalAndDisabledStates)
{
    // Two images of 16 by 16 side by side. The loop puts a red square in the left one and a blue
    // square at the same place in the right one.
    QImage picture(32, 16, QImage::Format_RGB32);
    picture.fill(QColor(128, 128, 0));  // the bottom-left colour is transparent
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x) {
            picture.setPixel(x, y, qRgb(255, 0, 0));
            picture.setPixel(x + 16, y, qRgb(0, 0, 255));
        }
    TBitBtn button;
    // The count splits the picture: 32 / 2 gives icons 16 pixels wide, the first for the normal
    // state and the second for the disabled one.
    button.SetNumGlyphs(2);
    button.SetGlyph(QPixmap::fromImage(picture));
    EXPECT_EQ(button.iconSize(), QSize(16, 16));
    const QImage normal = button.icon().pixmap(QSize(16, 16), QIcon::Normal).toImage();
    const QImage disabled = button.icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    EXPECT_EQ(qAlpha(normal.pixel(0, 0)), 0);
    EXPECT_EQ(QColor(normal.pixel(8, 8)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(disabled.pixel(8, 8)), QColor(0, 0, 255));
}

TEST_F(ControlsTest, AFormOfPanelsDrawsAsAPersonWouldSeeIt)
{
    TTestForm form;
    form.resize(300, 120);
    auto *panel = new TPanel(&form);
    // The panel covers the whole form, so the corners of the picture are the corners of its outer
    // bevel.
    panel->setGeometry(0, 0, 300, 120);
    panel->SetBevelInner(bvLowered);
    panel->SetCaption(QStringLiteral("Panel3"));
    auto *label = new TLabel(panel);
    label->SetCaption(QStringLiteral("Arbol"));
    label->setGeometry(8, 8, 60, 16);
    auto *button = new TBitBtn(panel);
    button->SetCaption(QStringLiteral("&Aceptar"));
    button->setGeometry(8, 70, 88, 34);
    form.Show();
    const QImage shot = form.grab().toImage();
    form.Close();

    ASSERT_FALSE(shot.isNull());
    // Set the variable to a directory to keep the picture for a look by eye. The test itself does
    // not need it.
    if (const QByteArray dir = qgetenv("ZEMBAL_SCREENSHOTS"); !dir.isEmpty())
        shot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/panels.png"));
    // The raised outer bevel is lighter at the top-left than at the bottom-right.
    EXPECT_GT(qGray(shot.pixel(0, 0)), qGray(shot.pixel(299, 119)));
    // Something besides the background is drawn (the caption, the button).
    const QRgb background = shot.pixel(150, 40);
    int others = 0;
    for (int y = 50; y < 70; ++y)
        for (int x = 100; x < 200; ++x)
            others += shot.pixel(x, y) != background;
    EXPECT_GT(others, 20);
}

}  // namespace
