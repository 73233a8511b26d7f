#pragma once
// The module started through its entry as the host starts it, over the
// fixture's database, and what a user does with the main window and the
// add-level dialog.

#include "ModuleFixture.h"

#include "forms/Dialogs.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

class TDtmGnOsgar;
class TfrmFerulAdd;
class TMenuItem;

// The real application server, with hooks that run after a fetch has been
// answered and after a change has been applied: the moments at which another
// user's work can come in between.
class HookedServer : public IAppServer {
public:
    explicit HookedServer(std::unique_ptr<IAppServer> real) : real_(std::move(real)) {}
    DataPacket GetRecords(const FetchRequest &r) override;
    void ApplyUpdate(const UpdateRequest &r) override;
    void Invoke(const QString &method, QVariantList &args) override { real_->Invoke(method, args); }

    static inline std::function<void(const FetchRequest &)> afterFetch;
    static inline std::function<void(const UpdateRequest &)> afterApply;

private:
    std::unique_ptr<IAppServer> real_;
};

class ModuleForms : public ::testing::Test {
protected:
    void SetUp() override;
    // Unloads the module; every message must have been looked at (Clear).
    void TearDown() override;

    // Starts the module (on the fixture's database unless another is given);
    // from now on its connections get a HookedServer.
    void start(const SignOn *other = nullptr);
    // The user picks the tree of that code in the tree list.
    void elegirArbol(int codArbo);
    // The user clicks the node of a node number.
    void clicNodo(int rmtOsgar);
    // The user chooses the company of that code in the company list.
    void elegirEmpresa(int codEmpr);
    // The main window becomes the active one, as it does when a dialog over
    // it closes (the offscreen platform leaves that to the test).
    void activarPrincipal();
    // The user opens the tree's popup menu (and closes it).
    void abrirPopup();
    // Opens the popup and chooses item; act drives the add dialog once it
    // shows. Returns the number of times the dialog opened.
    int elegir(TMenuItem *item, const std::function<void(TfrmFerulAdd &)> &act = {});

    // Rows of gn_osgar matching a condition.
    int filas(const QString &where = QStringLiteral("1 = 1"), const QVariantList &values = {}) const;
    int maximoEmpresa(int codEmpr) const;

    // The process's command line the module reads.
    static inline QStringList lineaComandos;

    ModuleDatabase db;
    TRecordingPresenter presenter;
    TPresenterScope scope{presenter};
    TDtmGnOsgar *dm = nullptr;
};

// The user picks the tree of that code in the tree list of the main window.
void ElegirArbol(int codArbo);
// The user clicks the node of a node number in the main window's tree.
void ClicNodo(int rmtOsgar);

// The user opens the branch of a node (its children show).
void AbrirRama(int rmtOsgar);
// Whether the node's branch is open.
bool RamaAbierta(int rmtOsgar);
// Whether the user sees the node: its parents open and its line inside the
// tree's viewport.
bool NodoALaVista(int rmtOsgar);

// The user types into the code edit, after clicking into it.
void Teclear(TfrmFerulAdd &dialogo, const QString &texto);

// Another user's client: a connection and a data module of its own.
class OtroUsuario {
public:
    explicit OtroUsuario(const SignOn &signOn);
    ~OtroUsuario();
    // The data module; create it once the module runs.
    void abrir();
    int32_t sacarNumero();
    // Appends and posts a node, as the add does, with user OTRO.
    void publicar(int32_t numero, int arbol, int nivel, int codigo, int anterior);

private:
    std::unique_ptr<XDCOMConnection> connection_;
    std::unique_ptr<TDtmGnOsgar> dm_;
};
