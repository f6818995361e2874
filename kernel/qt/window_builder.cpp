#include "kernel/qt/window_builder.h"

#include "kernel/core/tab_order.h"
#include "kernel/qt/controls.h"
#include "kernel/qt/event_router.h"
#include "kernel/qt/qt_text.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include <algorithm>
#include <map>

namespace kcore {
namespace {

void setApplicationIcon(const std::vector<kc_picture> &icons) {
    QIcon icon;
    for (const kc_picture &p : icons)
        icon.addPixmap(QPixmap::fromImage(firstFrame(decodeGif({p.data, p.size}))));
    QApplication::setWindowIcon(icon);
}

// The widget of one control, of its unit's kind.
QWidget *makeControl(Unit &u, QWidget *parent, WindowMover *mover, const ClickDispatch &clicked) {
    switch (u.def.type) {
    case KC_TYPE_LABEL: {
        auto *label = new LabelWidget(parent);
        label->setColours(u.backColour, u.def.text_colour);
        label->setCaption(fromGbk(u.text));
        label->setMouseTracking(true);
        if (keyboardClickable(u)) {
            const uint32_t id = u.def.id;
            label->onActivated = [clicked, id] { clicked(id, KC_EVENT_LEFT_RELEASED); };
        }
        return label;
    }
    case KC_TYPE_EDIT: {
        auto *edit = new EditWidget(parent);
        edit->setColours(u.backColour, u.def.text_colour);
        edit->setText(fromGbk(u.text));
        edit->setCursorPosition(0);
        if (u.secret)
            edit->setSecret(true);
        const uint32_t id = u.def.id;
        QObject::connect(edit, &QLineEdit::returnPressed, edit,
                         [clicked, id] { clicked(id, KC_EVENT_ENTER_PRESSED); });
        return edit;
    }
    case KC_TYPE_TRANSPARENT_LABEL: {
        // The window's title: dragging it moves the window.
        auto *label = new TransparentLabel(parent);
        label->setText(fromGbk(u.text), u.def.text_colour);
        mover->watch(label);
        return label;
    }
    case KC_TYPE_BUTTON: {
        auto *button = new GraphicButton(parent, firstFrame(u.picture), firstFrame(u.litPicture));
        const uint32_t id = u.def.id;
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [clicked, id] { clicked(id, KC_EVENT_CLICKED); });
        return button;
    }
    case KC_TYPE_PICTURE: {
        auto *box =
            new PictureBox(parent, std::move(u.picture), static_cast<int>(u.def.display_mode));
        // The title bar and its ends move the window, like a system title bar.
        if (u.def.parent == 0 && u.def.top == 0)
            mover->watch(box);
        return box;
    }
    default:
        return new QWidget(parent);
    }
}

// Earlier in the list is drawn higher: lowering each in turn leaves the
// first on top of its siblings.
void stackInListOrder(std::vector<Unit> &units) {
    for (size_t i = 1; i < units.size(); ++i)
        if (units[i].widget)
            units[i].widget->lower();
}

// Tab goes through the edit boxes, then the labels a key can click, each
// group from left to right as designed.
void tabInReadingOrder(std::vector<Unit> &units) {
    const auto order = tabOrderOf(units, [](const Unit &u) { return u.widget != nullptr; });
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1]->widget, order[i]->widget);
}

// The window opens with the keyboard in the first edit box of the list, as
// it did before labels took the focus; never on a label.
void focusFirstEditBox(std::vector<Unit> &units) {
    for (size_t i = 1; i < units.size(); ++i)
        if (units[i].widget && (units[i].def.flags & KC_UNIT_FOCUSABLE)) {
            units[i].widget->setFocus();
            return;
        }
}

Qt::FocusPolicy focusPolicyOf(const Unit &u) {
    if (u.def.flags & KC_UNIT_FOCUSABLE)
        return Qt::StrongFocus;
    // A mouse click on a label leaves the focus where the user typed.
    return keyboardClickable(u) ? Qt::TabFocus : Qt::NoFocus;
}

} // namespace

QImage firstFrame(const GifPicture &picture) {
    auto images = toImages(picture);
    return images.empty() ? QImage() : images.front();
}

std::unique_ptr<MainWindow> buildMainWindow(std::vector<Unit> &units,
                                            const std::vector<kc_picture> &icons,
                                            ClickDispatch clicked) {
    auto window = std::make_unique<MainWindow>();
    Unit &self = units.front();
    window->setWindowTitle(QStringLiteral("Rozorav"));
    setApplicationIcon(icons);
    window->setObjectName(QStringLiteral("mainWindow"));
    window->setBackground(self.backColour, firstFrame(self.picture));
    window->move(rememberedPlace(QPoint(self.def.left, self.def.top)));
    window->resize(std::max(1, self.def.width), std::max(1, self.def.height));
    self.widget = window.get();
    auto *router = new EventRouter(window.get());
    router->watch(window.get(), KC_WINDOW_UNIT);
    auto *mover = new WindowMover(window.get());
    mover->watch(window.get());

    // Children are made after their parents whatever the list order.
    std::map<uint32_t, QWidget *> made;
    made[0] = window.get();
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 1; i < units.size(); ++i) {
            Unit &u = units[i];
            // The common dialog is shown by a command, never as a widget.
            if (u.widget || u.def.type == KC_TYPE_DIALOG || !made.count(u.def.parent))
                continue;
            QWidget *w = makeControl(u, made[u.def.parent], mover, clicked);
            w->setObjectName(fromGbk(u.name));
            w->setAttribute(Qt::WA_NoMousePropagation);
            w->setFocusPolicy(focusPolicyOf(u));
            w->setGeometry(u.geometry.left, u.geometry.top, std::max(0, u.geometry.width),
                           std::max(0, u.geometry.height));
            w->setVisible(u.def.flags & KC_UNIT_VISIBLE);
            router->watch(w, u.def.id);
            u.widget = w;
            made[u.def.id] = w;
        }
    }
    stackInListOrder(units);
    tabInReadingOrder(units);
    focusFirstEditBox(units);
    return window;
}

} // namespace kcore
