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
    // Owned components go first, the last created first.
    while (!components_.empty())
        delete components_.back();
    if (owner_)
        owner_->remove(this);
}

void TComponent::remove(TComponent *c)
{
    components_.erase(std::remove(components_.begin(), components_.end(), c), components_.end());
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
    if (!QCoreApplication::instance())
        ReleaseComponents();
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
