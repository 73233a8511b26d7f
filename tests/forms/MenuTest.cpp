/*
 * Checks shortcut codes against Qt key sequences, then menus built in code, then menus taken over
 * from a .ui design. Both fixtures hold a form with a tree and its popup menu, and their click
 * handlers append to a string list, so a test drives the widgets with synthetic events and
 * compares the list to learn which handlers ran and in what order. The form built in code is shown
 * and active when a test starts, while the designed one stays unshown until a test needs key
 * presses.
 */
#include "FormsTestSupport.h"

#include "forms/ComCtrls.h"
#include "forms/Menus.h"
#include "rtl/Exceptions.h"
#include "ui_MenuForm.h"

#include <QContextMenuEvent>
#include <QStringList>

namespace {

// One row of the conversion table. The name becomes the suffix of the test's name, so it must be
// made of letters, digits or underscores and differ from the other rows.
struct ShortCutCase {
    const char *name;
    TShortCut code;
    QKeySequence keys;
};

class ShortCutTest : public ::testing::TestWithParam<ShortCutCase> {};

// Converts in both directions, so a shortcut that maps one way but comes back as something else
// fails. scNone pairs with the empty sequence, which makes "no shortcut" part of the same rule.
TEST_P(ShortCutTest, CodesAndQtKeySequencesCorrespond)
{
    const ShortCutCase &c = GetParam();
    EXPECT_EQ(zforms::KeySequenceOf(c.code), c.keys);
    EXPECT_EQ(zforms::ShortCutOf(c.keys), c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ShortCutTest,
    ::testing::Values(ShortCutCase{"Ins", 45, QKeySequence(Qt::Key_Insert)},
                      ShortCutCase{"CtrlIns", 16429, QKeySequence(Qt::CTRL | Qt::Key_Insert)},
                      ShortCutCase{"Del", 46, QKeySequence(Qt::Key_Delete)},
                      ShortCutCase{"CtrlN", ShortCut('N', {ssCtrl}), QKeySequence(Qt::CTRL | Qt::Key_N)},
                      ShortCutCase{"ShiftAltF1", ShortCut(VK_F1, {ssShift, ssAlt}),
                                   QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_F1)},
                      ShortCutCase{"Return", ShortCut(VK_RETURN, {}), QKeySequence(Qt::Key_Return)},
                      ShortCutCase{"None", scNone, QKeySequence()}),
    [](const ::testing::TestParamInfo<ShortCutCase> &info) { return std::string(info.param.name); });

// The flag is added to the key's code: Insert is 45, Ctrl adds 16384, and 16384 + 45 = 16429.
TEST(ShortCut, ShiftKeysAddTheirFlags)
{
    EXPECT_EQ(ShortCut(VK_INSERT, {ssCtrl}), 16429);
}

// A tree with its popup menu of three items, as a maintenance form has it.
class MenuTest : public FormsTest {
protected:
    // Items start disabled and the popup handler enables nivel alone, so a test can tell from the
    // item's state, as well as from the log, whether the handler ran. The ASSERT ends the test
    // when the form can't be made active, since the key presses depend on the focus.
    void SetUp() override
    {
        tree = new TTreeView(&form);
        tree->setGeometry(0, 0, 200, 150);
        tree->Items().Add(nullptr, QStringLiteral("Nivel 1"));
        edit = new TEdit(&form);
        edit->setGeometry(210, 0, 80, 22);
        menu = new TPopupMenu(&form);
        // The click handler keeps the caption as a bare pointer. That holds because the callers
        // pass string literals, which live as long as the program; a pointer into a temporary
        // string would dangle by the time of the click.
        const auto item = [this](const char *caption, TShortCut shortCut) {
            auto *i = new TMenuItem(menu);
            i->SetCaption(QString::fromUtf8(caption));
            i->SetShortCut(shortCut);
            i->SetEnabled(false);
            i->OnClick = [this, caption](TObject *) { log << QString::fromUtf8(caption); };
            menu->Add(i);
            return i;
        };
        nivel = item("Adicionar &Nivel...", 45);
        subNivel = item("Adicionar &SubNivel...", 16429);
        separator = item("-", scNone);
        eliminar = item("Eliminar", 46);
        menu->OnPopup = [this](TObject *) {
            // Records the visibility at the moment of the call, so the log tells a handler that
            // ran before the menu appeared from one that ran after it.
            log << (menu->isVisible() ? QStringLiteral("popup while visible") : QStringLiteral("popup"));
            nivel->SetEnabled(true);
        };
        tree->SetPopupMenu(menu);
        ASSERT_TRUE(ShowActive(form));
        tree->SetFocus();
    }

    // Some tests end with the popup open, and an open Qt popup takes the keyboard, so it is closed
    // before the form goes.
    void TearDown() override { menu->close(); }

    TTestForm form;
    TTreeView *tree = nullptr;
    TEdit *edit = nullptr;
    TPopupMenu *menu = nullptr;
    TMenuItem *nivel = nullptr;
    TMenuItem *subNivel = nullptr;
    TMenuItem *separator = nullptr;
    TMenuItem *eliminar = nullptr;
    QStringList log;
};

TEST_F(MenuTest, PopupRunsBeforeTheMenuShows)
{
    EXPECT_FALSE(nivel->Enabled());
    const QPoint at = tree->viewport()->mapToGlobal(QPoint(20, 10));
    // The event carries the same point twice, local to the viewport and global, because Qt doesn't
    // work out one from the other.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 10), at);
    QCoreApplication::sendEvent(tree->viewport(), &event);

    EXPECT_EQ(log, QStringList{QStringLiteral("popup")});
    EXPECT_TRUE(menu->isVisible());
    // The handler's change is in force once the menu is up; without it the item would be disabled
    // and the mnemonic below could not choose it.
    EXPECT_TRUE(nivel->Enabled());
    EXPECT_EQ(menu->PopupComponent(), tree);
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_EQ(separator->Caption(), "-");
    EXPECT_TRUE(separator->text().isEmpty()) << "a line, with no text beside it";

    // The mnemonic chooses the item while the menu is open.
    QTest::keyClick(menu, Qt::Key_N);
    // Still one "popup" entry: choosing the item runs its click handler and closes the menu
    // without raising OnPopup again.
    EXPECT_EQ(log, (QStringList{QStringLiteral("popup"), QStringLiteral("Adicionar &Nivel...")}));
    EXPECT_FALSE(menu->isVisible());
}

// Four presses on the tree give three entries, because the first Delete meets a disabled item. The
// entries follow the order of the presses, and the menu is not opened for them.
TEST_F(MenuTest, ShortcutsWorkWhileTheControlHasTheFocus)
{
    nivel->SetEnabled(true);
    subNivel->SetEnabled(true);
    QTest::keyClick(tree, Qt::Key_Insert);
    QTest::keyClick(tree, Qt::Key_Insert, Qt::ControlModifier);
    QTest::keyClick(tree, Qt::Key_Delete);  // disabled: nothing
    eliminar->SetEnabled(true);
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(log, (QStringList{QStringLiteral("Adicionar &Nivel..."), QStringLiteral("Adicionar &SubNivel..."),
                                QStringLiteral("Eliminar")}));

    // Not the popup of the focused control: the keys are the edit's.
    log.clear();
    // The three items are still enabled here, so the focus alone decides that their handlers stay
    // silent.
    edit->SetFocus();
    QTest::keyClick(edit, Qt::Key_Insert);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_TRUE(log.isEmpty());
}

// A hidden item ignores its shortcut even while enabled. nivel is enabled by hand because a
// shortcut doesn't run OnPopup; if it did, the last list would hold a "popup" entry too.
TEST_F(MenuTest, ShortcutsDoNotRaisePopupNorShowHiddenItems)
{
    nivel->SetEnabled(true);
    nivel->SetVisible(false);
    QTest::keyClick(tree, Qt::Key_Insert);
    EXPECT_TRUE(log.isEmpty());
    nivel->SetVisible(true);
    QTest::keyClick(tree, Qt::Key_Insert);
    EXPECT_EQ(log, QStringList{QStringLiteral("Adicionar &Nivel...")});
}

// The exception stops at the presenter and doesn't leave Popup(), and the menu opens as if the
// handler had returned normally.
TEST_F(MenuTest, ExceptionInPopupHandlerIsShownAndTheMenuStillOpens)
{
    menu->OnPopup = [](TObject *) { throw Exception(QStringLiteral("sin árbol")); };
    menu->Popup(100, 100);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(presenter.Texts(), QStringList{QString::fromUtf8("sin árbol")});
}

// Unlike the popup's shortcuts, the main menu's work while another control has the focus: Ctrl+P
// typed in the edit reaches an item inside a submenu.
TEST_F(MenuTest, MainMenuItemsWorkAcrossTheWindow)
{
    auto *mainMenu = new TMainMenu(&form);
    auto *archivo = new TMenuItem(mainMenu);
    archivo->SetCaption(QStringLiteral("&Archivo"));
    auto *imprimir = new TMenuItem(mainMenu);
    imprimir->SetCaption(QStringLiteral("&Imprimir"));
    imprimir->SetShortCut(ShortCut('P', {ssCtrl}));
    imprimir->OnClick = [this](TObject *Sender) { log << static_cast<TMenuItem *>(Sender)->Caption(); };
    archivo->Add(imprimir);
    mainMenu->Add(archivo);
    // The form is already on screen, and Qt leaves a child widget hidden when it is added to a
    // visible parent.
    mainMenu->show();

    EXPECT_EQ(mainMenu->Count(), 1);
    EXPECT_EQ(archivo->Items(0), imprimir);
    EXPECT_EQ(imprimir->Parent(), archivo);
    edit->SetFocus();
    QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(log, QStringList{QStringLiteral("&Imprimir")});
}

// A form whose menus come from its .ui file.
class DesignedMenuTest : public FormsTest {
protected:
    // setupUi must come first, as it creates the actions that the Take calls replace. The items
    // are taken while they still sit in the designed submenu, and the submenu after them; the
    // items are its children afterwards.
    void SetUp() override
    {
        ui.setupUi(&form);
        imprimir = zforms::TakeMenuItem(ui.imprimir);
        separador = zforms::TakeMenuItem(ui.separador);
        tabla = zforms::TakeMenuItem(ui.tabla);
        nivel = zforms::TakeMenuItem(ui.nivel);
        subNivel = zforms::TakeMenuItem(ui.subNivel);
        archivo = zforms::TakeSubmenu(ui.archivo);
        form.layout()->setMenuBar(ui.mainMenu);
        for (TMenuItem *item : {imprimir, nivel, subNivel})
            item->OnClick = [this](TObject *Sender) { log << static_cast<TMenuItem *>(Sender)->objectName(); };
        ui.tree->Items().Add(nullptr, QStringLiteral("Nivel 1"));
        ui.tree->SetPopupMenu(ui.popup);
    }

    TTestForm form;
    Ui::MenuForm ui;
    TMenuItem *imprimir = nullptr;
    TMenuItem *separador = nullptr;
    TMenuItem *tabla = nullptr;
    TMenuItem *nivel = nullptr;
    TMenuItem *subNivel = nullptr;
    TMenuItem *archivo = nullptr;
    QStringList log;
};

TEST_F(DesignedMenuTest, ItemsTakeTheDesignedActionsPlaces)
{
    ASSERT_EQ(ui.mainMenu->Count(), 1);
    EXPECT_EQ(ui.mainMenu->Items(0), archivo);
    EXPECT_EQ(archivo->objectName(), QStringLiteral("archivo"));
    EXPECT_EQ(archivo->Caption(), QStringLiteral("&Archivo"));
    ASSERT_EQ(archivo->Count(), 3);
    EXPECT_EQ(archivo->Items(0), imprimir);
    EXPECT_EQ(archivo->Items(1), separador);
    EXPECT_EQ(archivo->Items(2), tabla);
    EXPECT_EQ(tabla->Parent(), archivo);
    EXPECT_EQ(imprimir->ShortCut(), ShortCut('P', {ssCtrl}));
    EXPECT_TRUE(separador->isSeparator());
    EXPECT_EQ(separador->Caption(), QStringLiteral("-"));
    EXPECT_TRUE(tabla->isCheckable());
    EXPECT_TRUE(tabla->Checked());

    ASSERT_EQ(ui.popup->Count(), 2);
    EXPECT_EQ(ui.popup->Items(0), nivel);
    EXPECT_EQ(ui.popup->Items(1), subNivel);
    EXPECT_EQ(nivel->ShortCut(), 45);
    EXPECT_EQ(subNivel->ShortCut(), 16429);
    EXPECT_FALSE(subNivel->Enabled());
    EXPECT_EQ(ui.nivel, nivel) << "the design's pointer names the item";
    // After SetUp the two kinds of pointer differ: an item's Ui pointer leads to the new item, a
    // submenu's is null, so the submenu is reached through the value that TakeSubmenu returned.
    EXPECT_EQ(ui.archivo, nullptr);
    // One object of each name: the designed ones are gone.
    for (const char *name : {"imprimir", "separador", "tabla", "nivel", "subNivel", "archivo"})
        EXPECT_EQ(form.findChildren<QObject *>(QString::fromLatin1(name)).size(), 1) << name;
}

// With the focus in the tree, Insert comes from its popup and Ctrl+P from the main menu. Three
// presses give two entries, since subNivel is disabled in the design.
TEST_F(DesignedMenuTest, DesignedShortcutsWorkAsTheItemsOwn)
{
    ASSERT_TRUE(ShowActive(form));
    ui.tree->SetFocus();
    QTest::keyClick(ui.tree, Qt::Key_Insert);
    QTest::keyClick(ui.tree, Qt::Key_Insert, Qt::ControlModifier);  // disabled: nothing
    QTest::keyClick(ui.tree, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(log, (QStringList{QStringLiteral("nivel"), QStringLiteral("imprimir")}));
}

}  // namespace
