#include "window/text_area_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QObject>
#include <QString>
#include <QWidget>

#include "window/accessible_text_area.h"
#include "window/text_area.h"
#include "window/text_change_announcer.h"

namespace quillthorn {

namespace {

// The viewport takes no focus of its own (its focus is the area's), so it
// claims none: otherwise two objects are focused at once, and the
// viewport's claim is never withdrawn when the focus leaves.
class accessible_viewport final : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = false;
        state.focusable = false;
        return state;
    }
};

bool has_announcer(const text_area& area) {
    for (const QObject* child : area.children()) {
        if (dynamic_cast<const text_change_announcer*>(child) != nullptr) return true;
    }
    return false;
}

// The toolkit asks for an object's interface the first time it tells of it
// (a text area is told of as soon as it is shown), and keeps it.
QAccessibleInterface* text_area_interface(const QString& /*class_name*/, QObject* object) {
    if (auto* area = qobject_cast<text_area*>(object)) {
        if (!has_announcer(*area)) new text_change_announcer(*area);
        return new accessible_text_area(area);
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) return nullptr;
    auto* area = qobject_cast<text_area*>(widget->parentWidget());
    if (area != nullptr && area->viewport() == widget) return new accessible_viewport(widget);
    return nullptr;
}

}  // namespace

void install_text_area_accessibility() {
    static const bool installed = (QAccessible::installFactory(text_area_interface), true);
    Q_UNUSED(installed);
}

}  // namespace quillthorn
