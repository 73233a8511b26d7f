#pragma once
// TZInfoAyuda: help texts on labels. A mouse-down on a label (any button)
// opens a small menu at the mouse with one entry per text; choosing an entry
// only closes it. A label without texts shows nothing.

#include "forms/StdCtrls.h"

#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

class TZInfoAyuda : public QObject {
    Q_OBJECT
public:
    explicit TZInfoAyuda(QObject *parent = nullptr);
    ~TZInfoAyuda() override;

    // Gives each label (nullptr entries are skipped) the texts held by texts:
    // a QVariantList (or a QStringList), read from index 0; anything else
    // gives no texts. The label's OnMouseDown becomes the action that shows
    // them. A later call replaces a label's texts.
    void AsignarEventosMouseDown(const QVector<TLabel *> &labels, const QVariant &texts);

    // The texts a label shows (empty for a label never given any).
    QStringList Textos(const TLabel *label) const;
    // Shows the texts of label at a point of the label, without waiting.
    void Mostrar(TLabel *label, const QPoint &at);
    // The menu shown last (nullptr before the first); its entries are the
    // texts shown.
    QMenu *Menu() const { return menu_.get(); }

private:
    QHash<const TLabel *, QStringList> texts_;
    std::unique_ptr<QMenu> menu_;
};
