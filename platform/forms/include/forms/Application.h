#pragma once
// The application object: one per process. It owns the forms and data modules
// created through CreateForm until they are freed, holds the host window
// handle and the current company code (Tag), and is the default handler of
// exceptions raised in event handlers.

#include <QObject>
#include <QString>
#include <QtGui/qwindowdefs.h>
#include <exception>
#include <functional>
#include <new>
#include <vector>

using TObject = QObject;

// Owned by the application object (or another component) and freed with it.
// Freeing a component removes it from its owner.
class TComponent {
public:
    explicit TComponent(TComponent *owner = nullptr);
    virtual ~TComponent();
    TComponent(const TComponent &) = delete;
    TComponent &operator=(const TComponent &) = delete;

    TComponent *Owner() const { return owner_; }
    const QString &Name() const { return name_; }
    void SetName(const QString &name) { name_ = name; }
    int ComponentCount() const { return int(components_.size()); }
    TComponent *Components(int i) const { return components_.at(size_t(i)); }

    // Runs once construction is complete (the form's OnCreate, for instance).
    virtual void AfterConstruction() {}

protected:
    // Lets the owned components go without freeing them.
    void ReleaseComponents();
    // Frees the owned components, the last created first.
    void DestroyComponents();

private:
    void insert(TComponent *c) { components_.push_back(c); }
    void remove(TComponent *c);
    TComponent *owner_ = nullptr;
    QString name_;
    std::vector<TComponent *> components_;
};

class TApplication : public TComponent {
public:
    TApplication() = default;
    ~TApplication() override;

    // The host window that the module's windows belong to.
    WId Handle = 0;
    // The current company code; set outside the module.
    int Tag = 0;

    // Sets ref to the new instance before its construction runs, so that the
    // constructor and the creation handler can reach it through ref; empties
    // ref again and rethrows when construction fails. T's constructor takes
    // the owner. A form's creation handler hands its exceptions to
    // HandleException (Forms.h): the instance stays.
    template <class T>
    void CreateForm(T *&ref)
    {
        if (BeforeCreateForm)
            BeforeCreateForm(T::staticMetaObject.className());
        void *memory = ::operator new(sizeof(T));
        ref = static_cast<T *>(memory);
        T *instance = nullptr;
        try {
            instance = new (memory) T(this);
        } catch (...) {
            ref = nullptr;
            ::operator delete(memory);
            throw;
        }
        ResolveFixups(instance);
        try {
            instance->AfterConstruction();
        } catch (...) {
            ref = nullptr;
            delete instance;
            throw;
        }
    }

    // A reference to a component of another form by the form's name, as in
    // "frmGnOsgar.DCOMCnction": resolve runs with the form once a component
    // of that name exists (at once when it exists already), after its
    // construction and before its creation handler. A requester's pending
    // references go when it is freed.
    void AddFixup(TComponent *requester, const QString &componentName, std::function<void(TComponent *)> resolve);
    void RemoveFixups(TComponent *requester);

    // Called with the class name before CreateForm constructs an instance; an
    // exception it raises fails that creation as a failing constructor would.
    std::function<void(const char *className)> BeforeCreateForm;

    // The default exception handler: shows the exception's message in an
    // error box with an OK button, through the message presenter (Dialogs.h).
    void HandleException(const std::exception &e);
    // Runs f and hands any exception it raises to HandleException. Every
    // handler that Qt calls runs inside it, so nothing crosses the event loop.
    void Guard(const std::function<void()> &f);

private:
    void ResolveFixups(TComponent *created);
    struct Fixup {
        TComponent *requester;
        QString name;
        std::function<void(TComponent *)> resolve;
    };
    std::vector<Fixup> fixups_;

public:
    // When set, HandleException hands the message here instead of showing it.
    std::function<void(const QString &)> ShowExceptionMessage;
};

extern TApplication Application;
