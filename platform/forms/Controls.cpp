#include "forms/Controls.h"

#include <QEvent>

namespace {

constexpr const char *kAlignProperty = "zembalAlign";

// Lives on a parent with aligned children and places them again whenever
// the parent or one of them changes size or visibility.
class AlignArranger : public QObject {
public:
    explicit AlignArranger(QWidget *parent) : QObject(parent), parent_(parent)
    {
        setObjectName(QStringLiteral("zembalAlignArranger"));
        parent->installEventFilter(this);
    }

    void watch(QWidget *child)
    {
        if (!child->property("zembalAlignWatched").toBool()) {
            child->setProperty("zembalAlignWatched", true);
            child->installEventFilter(this);
        }
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::LayoutRequest:
        case QEvent::ChildRemoved:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ContentsRectChange:
            if (watched == parent_ || watched->parent() == parent_)
                arrange();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void arrange()
    {
        if (busy_)
            return;
        busy_ = true;
        zforms::ArrangeAligned(parent_);
        busy_ = false;
    }

    QWidget *parent_;
    bool busy_ = false;
};

AlignArranger *arrangerOf(QWidget *parent)
{
    for (QObject *o : parent->children())
        if (auto *a = dynamic_cast<AlignArranger *>(o))
            return a;
    return new AlignArranger(parent);
}

}  // namespace

namespace zforms {

bool ExplicitlyHidden(const QWidget *w)
{
    return w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden);
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState s;
    if (modifiers & Qt::ShiftModifier)
        s.Include(ssShift);
    if (modifiers & Qt::AltModifier)
        s.Include(ssAlt);
    if (modifiers & Qt::ControlModifier)
        s.Include(ssCtrl);
    if (buttons & Qt::LeftButton)
        s.Include(ssLeft);
    if (buttons & Qt::RightButton)
        s.Include(ssRight);
    if (buttons & Qt::MiddleButton)
        s.Include(ssMiddle);
    return s;
}

QString StripMnemonic(const QString &caption)
{
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        else if (caption[i] == u'&')
            continue;
        text.append(caption[i]);
    }
    return text;
}

TAlign AlignOf(const QWidget *control)
{
    return TAlign(control->property(kAlignProperty).toInt());
}

void SetAlign(QWidget *control, TAlign align)
{
    control->setProperty(kAlignProperty, int(align));
    QWidget *parent = control->parentWidget();
    if (!parent || control->isWindow())
        return;
    if (align != alNone)
        arrangerOf(parent)->watch(control);
    ArrangeAligned(parent);
}

void ArrangeAligned(QWidget *parent)
{
    QRect r = parent->contentsRect();
    for (TAlign side : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (QObject *o : parent->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (!w || w->isWindow() || ExplicitlyHidden(w) || AlignOf(w) != side)
                continue;
            switch (side) {
            case alTop:
                w->setGeometry(r.left(), r.top(), r.width(), w->height());
                r.setTop(r.top() + w->height());
                break;
            case alBottom:
                w->setGeometry(r.left(), r.bottom() + 1 - w->height(), r.width(), w->height());
                r.setBottom(r.bottom() - w->height());
                break;
            case alLeft:
                w->setGeometry(r.left(), r.top(), w->width(), r.height());
                r.setLeft(r.left() + w->width());
                break;
            case alRight:
                w->setGeometry(r.right() + 1 - w->width(), r.top(), w->width(), r.height());
                r.setRight(r.right() - w->width());
                break;
            case alClient:
                w->setGeometry(r);
                break;
            case alNone:
                break;
            }
        }
    }
}

}  // namespace zforms
