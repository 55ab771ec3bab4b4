#include "window/window_accessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QObject>

namespace quillthorn {

namespace {

// A window's notice: no widget, so nothing is drawn and nothing takes the
// focus; only its text, the last one announced.
class notice final : public QObject {
public:
    using QObject::QObject;

    QString text;
};

notice* notice_of(const QWidget& window) {
    for (QObject* child : window.children()) {
        if (auto* found = dynamic_cast<notice*>(child)) return found;
    }
    return nullptr;
}

// The notice to screen readers: a notification that is never drawn, named
// with its text.
class accessible_notice final : public QAccessibleObject {
public:
    explicit accessible_notice(notice* own) : QAccessibleObject(own) {}

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(object()->parent()); }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }

    QString text(QAccessible::Text type) const override {
        const auto* own = static_cast<const notice*>(object());
        return type == QAccessible::Name && own != nullptr ? own->text : QString();
    }

    QAccessible::Role role() const override { return QAccessible::Notification; }

    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = true;
        return state;
    }
};

// The window, with its notice as the child after its widgets, so that the
// tree a screen reader walks holds the notice where its parent says it is.
class accessible_window final : public QAccessibleWidget {
public:
    explicit accessible_window(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override { return QAccessibleWidget::childCount() + (own_notice() != nullptr ? 1 : 0); }

    QAccessibleInterface* child(int index) const override {
        if (index == QAccessibleWidget::childCount() && own_notice() != nullptr)
            return QAccessible::queryAccessibleInterface(own_notice());
        return QAccessibleWidget::child(index);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child != nullptr && child->object() != nullptr && child->object() == own_notice())
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    notice* own_notice() const { return notice_of(*widget()); }
};

QAccessibleInterface* window_interface(const QString& /*class_name*/, QObject* object) {
    if (auto* own = dynamic_cast<notice*>(object)) return new accessible_notice(own);
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget != nullptr && widget->isWindow() && notice_of(*widget) != nullptr) return new accessible_window(widget);
    return nullptr;
}

}  // namespace

void install_window_accessibility(QWidget& window) {
    static const bool installed = (QAccessible::installFactory(window_interface), true);
    Q_UNUSED(installed);
    if (notice_of(window) == nullptr) new notice(&window);
}

void announce(QWidget& window, const QString& text) {
    notice* own = notice_of(window);
    if (own == nullptr || !QAccessible::isActive()) return;
    own->text = text;
    // Shown anew each time, so that the same text twice is heard twice.
    QAccessibleEvent shown(own, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

}  // namespace quillthorn
