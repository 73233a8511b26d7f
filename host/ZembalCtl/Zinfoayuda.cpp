/*
 * Attaches help texts to labels and shows them as a popup menu where the mouse is pressed.
 * AsignarEventosMouseDown fills texts_ and installs the handler that calls Mostrar.
 */
#include "ZembalCtl/Zinfoayuda.h"

TZInfoAyuda::TZInfoAyuda(QObject *parent) : QObject(parent) {}

TZInfoAyuda::~TZInfoAyuda() = default;

void TZInfoAyuda::AsignarEventosMouseDown(const QVector<TLabel *> &labels, const QVariant &texts)
{
    QStringList list;
    // Anything but a list leaves the texts empty, and Mostrar then shows nothing.
    if (texts.typeId() == QMetaType::QVariantList || texts.typeId() == QMetaType::QStringList) {
        for (const QVariant &v : texts.toList())
            list << v.toString();
    }
    for (TLabel *label : labels) {
        if (!label)
            continue;
        // Connects once per label, however often its texts are reassigned.
        if (!texts_.contains(label))
            connect(label, &QObject::destroyed, this, [this, label] { texts_.remove(label); });
        texts_.insert(label, list);
        // The handler lives in the label and may outlive this object.
        const QPointer<TZInfoAyuda> self(this);
        label->OnMouseDown = [self, label](TObject *, TMouseButton, TShiftState, int X, int Y) {
            if (self)
                self->Mostrar(label, QPoint(X, Y));
        };
    }
}

QStringList TZInfoAyuda::Textos(const TLabel *label) const
{
    return texts_.value(label);
}

void TZInfoAyuda::Mostrar(TLabel *label, const QPoint &at)
{
    const QStringList texts = texts_.value(label);
    if (!label || texts.isEmpty())
        return;
    if (!menu_)
        menu_ = std::make_unique<QMenu>();
    menu_->hide();
    menu_->clear();
    // Doubling keeps & visible instead of marking a shortcut letter.
    for (QString text : texts)
        menu_->addAction(text.replace(u'&', QStringLiteral("&&")));
    menu_->popup(label->mapToGlobal(at));
}
