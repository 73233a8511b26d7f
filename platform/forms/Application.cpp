#include "forms/Application.h"

#include "forms/Dialogs.h"

#include "rtl/Exceptions.h"

#include <QCoreApplication>
#include <QDebug>
#include <algorithm>

TApplication Application;

TComponent::TComponent(TComponent *owner) : owner_(owner)
{
    if (owner_)
        owner_->insert(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (owner_)
        owner_->remove(this);
    if (this != &Application)
        Application.RemoveFixups(this);
}

void TComponent::remove(TComponent *c)
{
    components_.erase(std::remove(components_.begin(), components_.end(), c), components_.end());
}

void TComponent::DestroyComponents()
{
    while (!components_.empty())
        delete components_.back();
}

void TComponent::ReleaseComponents()
{
    for (TComponent *c : components_)
        c->owner_ = nullptr;
    components_.clear();
}

TApplication::~TApplication()
{
    // Widgets cannot outlive the Qt application object: whatever is left once
    // it is gone is not freed here.
    if (QCoreApplication::instance())
        DestroyComponents();
    else
        ReleaseComponents();
    fixups_.clear();
}

void TApplication::AddFixup(TComponent *requester, const QString &componentName,
                            std::function<void(TComponent *)> resolve)
{
    for (int i = 0; i < ComponentCount(); ++i)
        if (Components(i)->Name() == componentName) {
            resolve(Components(i));
            return;
        }
    fixups_.push_back({requester, componentName, std::move(resolve)});
}

void TApplication::RemoveFixups(TComponent *requester)
{
    std::erase_if(fixups_, [requester](const Fixup &f) { return f.requester == requester; });
}

void TApplication::ResolveFixups(TComponent *created)
{
    std::vector<Fixup> pending;
    pending.swap(fixups_);
    for (Fixup &f : pending) {
        if (f.name == created->Name())
            f.resolve(created);
        else
            fixups_.push_back(std::move(f));
    }
}

void TApplication::HandleException(const std::exception &e)
{
    const QString message = ExceptionMessage(e);
    if (ShowExceptionMessage) {
        ShowExceptionMessage(message);
        return;
    }
    TMessageRequest request;
    request.kind = TMessageKind::Exception;
    request.type = mtError;
    request.text = message;
    request.buttons = mbOK;
    try {
        Presenter().Present(request);
    } catch (...) {
        // Showing the message must not fail the handler that reports it.
        qWarning().noquote() << message;
    }
}

void TApplication::Guard(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        HandleException(e);
    } catch (...) {
        HandleException(Exception(QStringLiteral("Unknown exception")));
    }
}
