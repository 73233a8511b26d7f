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
    // the owner.
    template <class T>
    void CreateForm(T *&ref)
    {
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
        try {
            instance->AfterConstruction();
        } catch (...) {
            ref = nullptr;
            delete instance;
            throw;
        }
    }

    // The default exception handler: shows the exception's message in an
    // error box with an OK button, through the message presenter (Dialogs.h).
    void HandleException(const std::exception &e);
    // Runs f and hands any exception it raises to HandleException. Every
    // handler that Qt calls runs inside it, so nothing crosses the event loop.
    void Guard(const std::function<void()> &f);

    // When set, HandleException hands the message here instead of showing it.
    std::function<void(const QString &)> ShowExceptionMessage;
};

extern TApplication Application;
