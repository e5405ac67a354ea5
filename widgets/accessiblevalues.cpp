/*
 * Gives labels and grid footers an accessibility interface that reports what they show.
 * installAccessibleValues registers valueAccessible as a factory; Qt asks it by class name, and it
 * returns a ValueAccessible for QLabel and GridFooter and nullptr otherwise. ValueAccessible's
 * text() builds on shownValue.
 */
#include "widgets/accessiblevalues.h"

#include "widgets/gridfooter.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QTextDocumentFragment>

namespace b2b::widgets {

namespace {

// What the widget shows, as text.
QString shownValue(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        const QString text = label->text();
        // Rich text is read as its plain text; plain text loses its '&' mnemonic markers, so
        // "&Tarih" is read "Tarih".
        return Qt::mightBeRichText(text) && label->textFormat() != Qt::PlainText
                   ? QTextDocumentFragment::fromHtml(text).toPlainText()
                   : QString(text).remove(u'&');
    }
    if (const auto *footer = qobject_cast<const GridFooter *>(widget))
        return footer->shownText();
    return {};
}

class ValueAccessible : public QAccessibleWidget {
public:
    ValueAccessible(QWidget *widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    {}

    QString text(QAccessible::Text kind) const override
    {
        const QString name = widget()->accessibleName();
        switch (kind) {
        case QAccessible::Name:
            return name.isEmpty() ? shownValue(widget()) : name;
        case QAccessible::Description:
        // With a description set by hand, Description gives it and Value the shown text; otherwise
        // a named widget gives its shown text for both, and an unnamed one gives nothing, since
        // its Name already is that text.
        case QAccessible::Value: {
            if (!widget()->accessibleDescription().isEmpty())
                return kind == QAccessible::Description ? widget()->accessibleDescription()
                                                        : shownValue(widget());
            return name.isEmpty() ? QString() : shownValue(widget());
        }
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto related = QAccessibleWidget::relations(match);
        const auto *label = qobject_cast<const QLabel *>(widget());
        // The buddy is added only when the caller asks for the Labelled relation.
        if (label && label->buddy() && (match & QAccessible::Labelled)) {
            if (QAccessibleInterface *buddy = QAccessible::queryAccessibleInterface(label->buddy()))
                related.append({buddy, QAccessible::Labelled});
        }
        return related;
    }
};

QAccessibleInterface *valueAccessible(const QString &key, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (key == u"QLabel")
        return new ValueAccessible(widget, QAccessible::StaticText);
    if (key == QLatin1StringView(GridFooter::staticMetaObject.className()))
        return new ValueAccessible(widget, QAccessible::StatusBar);
    // Any other class is left to Qt's other factories.
    return nullptr;
}

} // namespace

void installAccessibleValues()
{
    // The guard keeps a second call from registering the factory twice.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(valueAccessible);
}

} // namespace b2b::widgets
