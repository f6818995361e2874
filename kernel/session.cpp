#include "session.h"

#include "blocks.h"
#include "buffer_commands.h"
#include "controls.h"
#include "event_router.h"
#include "file_io.h"
#include "kc_values.h"
#include "qt_text.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QMessageBox>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace kcore {
namespace {

std::mt19937_64 &generator() {
    static std::mt19937_64 g;
    return g;
}

// The system's entropy source (getrandom behind random_device).
void reseedFromSystem() {
    std::random_device device;
    std::seed_seq seq{device(), device(), device(), device()};
    generator().seed(seq);
}

using rozorav::values::integer;

kc_value textValue(std::string_view s) { return rozorav::values::text(newText(s)); }

int32_t failWith(kc_value *result, std::string_view reasonGbk) {
    if (result)
        *result = textValue(reasonGbk);
    return KC_FAILED;
}

std::string reasonText(const char *utf8) { return rozorav::gbk::fromUtf8(utf8).value_or(""); }

bool isInteger(const kc_value &v) { return v.tag == KC_INTEGER; }
bool isText(const kc_value &v) { return v.tag == KC_TEXT || v.tag == KC_ABSENT; }
bool isBuffer(const kc_value &v) { return v.tag == KC_BUFFER || v.tag == KC_ABSENT; }
const char *textOf(const kc_value &v) { return v.tag == KC_TEXT && v.as.text ? v.as.text : ""; }
const kc_buffer *bufferOf(const kc_value &v) { return v.tag == KC_BUFFER ? v.as.buffer : nullptr; }

QImage firstFrame(const GifPicture &picture) {
    auto images = toImages(picture);
    return images.empty() ? QImage() : images.front();
}

std::string copyText(const char *s) { return s ? std::string(s) : std::string(); }

} // namespace

Session &Session::get() {
    static Session session;
    return session;
}

bool ensureApplication(std::string *why) {
    if (QApplication::instance())
        return true;
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        *why = "Rozorav needs a graphical desktop: neither DISPLAY nor WAYLAND_DISPLAY is set.";
        return false;
    }
    static int argc = 1;
    static char name[] = "rozorav";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return true;
}

namespace {

// Copies the slots `wanted` names from `all`; the others stay empty.
kc_services slotsNamed(const std::set<uint32_t> &wanted, const kc_services &all) {
    kc_services t{};
    t.version = all.version;
    t.size = all.size;
    auto want = [&](uint32_t n) { return wanted.count(n) != 0; };
    if (want(1)) t.runtime_error = all.runtime_error;
    if (want(4)) t.command = all.command;
    if (want(5)) t.read_property = all.read_property;
    if (want(6)) t.write_property = all.write_property;
    if (want(7)) t.allocate = all.allocate;
    if (want(9)) t.release = all.release;
    if (want(10)) t.exit = all.exit;
    if (want(11)) t.message_loop = all.message_loop;
    if (want(12)) t.show_startup_window = all.show_startup_window;
    if (want(13)) t.register_shutdown = all.register_shutdown;
    return t;
}

} // namespace

bool Session::take(ProgramParts parts, std::string *why) {
    if (!parts.services || parts.units.empty() || parts.units[0].type != KC_TYPE_WINDOW) {
        *why = "the program image is incomplete";
        return false;
    }
    reset();
    *parts.services = slotsNamed(parts.serviceSlots, serviceTable());
    // The image stores no program-wide slots: they start empty.
    if (parts.state)
        std::memset(parts.state, 0, parts.stateBytes);
    handlerTable_ = parts.handlers;
    icons_ = parts.icons;
    keepAlive_ = parts.image;
    for (size_t i = 0; i < parts.units.size(); ++i) {
        const kc_unit &def = parts.units[i];
        Unit u;
        u.def = def;
        if (i < parts.pictures.size())
            u.picture = std::move(parts.pictures[i]);
        if (i < parts.litPictures.size())
            u.litPicture = std::move(parts.litPictures[i]);
        u.name = copyText(u.def.name);
        u.text = copyText(u.def.text);
        u.def.name = nullptr; // use the copies above
        u.def.text = nullptr;
        u.geometry = QRect(u.def.left, u.def.top, u.def.width, u.def.height);
        u.backColour = u.def.back_colour;
        for (uint32_t b = 0; b < u.def.binding_count; ++b) {
            auto h = handlerTable_.find(u.def.bindings[b].handler_offset);
            if (h == handlerTable_.end()) {
                *why = "an event is bound to a handler the program does not have";
                return false;
            }
            u.handlers[u.def.bindings[b].event] = h->second;
        }
        u.def.bindings = nullptr;
        units_.push_back(std::move(u));
    }
    return true;
}

void Session::reset() {
    window_.reset();
    keepAlive_.reset();
    icons_.clear();
    units_.clear();
    handlerTable_.clear();
    lastDispatchedSize_ = {};
    shutdown_ = nullptr;
    shutdownDone_ = false;
}

Unit *Session::unit(uint32_t id) {
    for (Unit &u : units_)
        if (u.def.id == id)
            return &u;
    return nullptr;
}

void Session::dispatch(uint32_t unitId, int32_t event, int32_t x, int32_t y, int32_t buttons) {
    Unit *u = unit(unitId);
    if (!u)
        return;
    auto h = u->handlers.find(event);
    if (h != u->handlers.end() && h->second)
        h->second(x, y, buttons);
}

int Session::showStartupWindow() {
    buildWindow();
    // The first sizing: the layout runs before the window is ever seen.
    lastDispatchedSize_ = window_->size();
    dispatch(KC_WINDOW_UNIT, KC_EVENT_SIZE_CHANGED);
    window_->show();
    return KC_OK;
}

void Session::buildWindow() {
    window_ = std::make_unique<MainWindow>();
    Unit &self = units_.front();
    window_->setWindowTitle(QStringLiteral("Rozorav"));
    QIcon icon;
    for (const kc_picture &p : icons_)
        icon.addPixmap(QPixmap::fromImage(firstFrame(decodeGif({p.data, p.size}))));
    QApplication::setWindowIcon(icon);
    window_->setObjectName(QStringLiteral("mainWindow"));
    window_->setBackground(self.backColour, firstFrame(self.picture));
    window_->move(self.def.left, self.def.top);
    window_->resize(std::max(1, self.def.width), std::max(1, self.def.height));
    normalSize_ = window_->size();
    self.widget = window_.get();
    auto *router = new EventRouter(window_.get());
    router->watch(window_.get(), KC_WINDOW_UNIT);
    auto *mover = new WindowMover(window_.get());
    mover->watch(window_.get());
    window_->onResized = [this](QSize size) {
        if (size != lastDispatchedSize_) {
            lastDispatchedSize_ = size;
            dispatch(KC_WINDOW_UNIT, KC_EVENT_SIZE_CHANGED);
        }
    };
    window_->onClosed = [] { QApplication::quit(); };

    // Children are made after their parents whatever the list order.
    std::map<uint32_t, QWidget *> made;
    made[0] = window_.get();
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 1; i < units_.size(); ++i) {
            Unit &u = units_[i];
            if (u.widget || u.def.type == KC_TYPE_DIALOG || !made.count(u.def.parent))
                continue;
            QWidget *parent = made[u.def.parent];
            QWidget *w = nullptr;
            switch (u.def.type) {
            case KC_TYPE_LABEL: {
                auto *label = new LabelWidget(parent);
                label->setColours(u.backColour, u.def.text_colour);
                label->setCaption(fromGbk(u.text));
                label->setMouseTracking(true);
                w = label;
                break;
            }
            case KC_TYPE_EDIT: {
                auto *edit = new EditWidget(parent);
                edit->setColours(u.backColour, u.def.text_colour);
                edit->setText(fromGbk(u.text));
                edit->setCursorPosition(0);
                w = edit;
                break;
            }
            case KC_TYPE_TRANSPARENT_LABEL: {
                auto *label = new TransparentLabel(parent);
                label->setText(fromGbk(u.text), u.def.text_colour);
                mover->watch(label);
                w = label;
                break;
            }
            case KC_TYPE_BUTTON: {
                auto *button = new GraphicButton(parent, firstFrame(u.picture),
                                                 firstFrame(u.litPicture));
                const uint32_t id = u.def.id;
                QObject::connect(button, &QAbstractButton::clicked, button,
                                 [this, id] { dispatch(id, KC_EVENT_CLICKED); });
                w = button;
                break;
            }
            case KC_TYPE_PICTURE: {
                auto *box = new PictureBox(parent, std::move(u.picture),
                                           static_cast<int>(u.def.display_mode));
                // The title bar and its ends move the window, like a system title bar.
                if (u.def.parent == 0 && u.def.top == 0)
                    mover->watch(box);
                w = box;
                break;
            }
            default:
                w = new QWidget(parent);
                break;
            }
            w->setObjectName(fromGbk(u.name));
            w->setAttribute(Qt::WA_NoMousePropagation);
            w->setFocusPolicy(u.def.flags & KC_UNIT_FOCUSABLE ? Qt::StrongFocus : Qt::NoFocus);
            w->setGeometry(u.geometry.x(), u.geometry.y(), std::max(0, u.geometry.width()),
                           std::max(0, u.geometry.height()));
            w->setVisible(u.def.flags & KC_UNIT_VISIBLE);
            router->watch(w, u.def.id);
            u.widget = w;
            made[u.def.id] = w;
        }
    }
    // Earlier in the list is drawn higher: lowering each in turn leaves the
    // first on top of its siblings.
    for (size_t i = 1; i < units_.size(); ++i)
        if (units_[i].widget)
            units_[i].widget->lower();
    // Tab goes through the focusable controls in list order.
    QWidget *previous = nullptr;
    for (size_t i = 1; i < units_.size(); ++i) {
        QWidget *w = units_[i].widget;
        if (!w || !(units_[i].def.flags & KC_UNIT_FOCUSABLE))
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

int Session::runMessageLoop() { return QApplication::exec(); }

void Session::runShutdown() {
    if (shutdownDone_)
        return;
    shutdownDone_ = true;
    if (shutdown_)
        shutdown_();
}

void Session::exitProgram(int code) {
    runShutdown();
    reset();
    delete QApplication::instance();
    std::fflush(nullptr);
    std::exit(code);
}

void Session::resizeWindow(int32_t property, int value) {
    // While minimised or maximised a new size waits for the window to be normal again.
    const bool normal = !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
    QSize size = normal ? window_->size() : normalSize_;
    if (property == KC_PROP_WIDTH)
        size.setWidth(value);
    else
        size.setHeight(value);
    normalSize_ = size;
    if (normal)
        window_->resize(std::max(1, size.width()), std::max(1, size.height()));
}

void Session::setWindowState(int64_t state) {
    switch (state) {
    case KC_STATE_MINIMISED:
        window_->showMinimized();
        break;
    case KC_STATE_MAXIMISED:
        window_->showMaximized();
        break;
    case KC_STATE_NORMAL:
        window_->showNormal();
        window_->resize(std::max(1, normalSize_.width()), std::max(1, normalSize_.height()));
        break;
    default:
        break;
    }
}

int32_t Session::readProperty(uint32_t, uint32_t control, int32_t property, kc_value *out) {
    Unit *u = unit(control);
    if (!u || !out)
        return KC_BAD_CALL;
    const bool isWindow = control == KC_WINDOW_UNIT && window_;
    switch (property) {
    case KC_PROP_LEFT:
        *out = integer(isWindow ? window_->x() : u->geometry.x());
        return KC_OK;
    case KC_PROP_TOP:
        *out = integer(isWindow ? window_->y() : u->geometry.y());
        return KC_OK;
    case KC_PROP_WIDTH:
        *out = integer(isWindow ? window_->width() : u->geometry.width());
        return KC_OK;
    case KC_PROP_HEIGHT:
        *out = integer(isWindow ? window_->height() : u->geometry.height());
        return KC_OK;
    case KC_PROP_BACK_COLOUR:
        *out = integer(u->backColour);
        return KC_OK;
    case KC_PROP_WINDOW_STATE: {
        if (!isWindow)
            return KC_BAD_CALL;
        const auto s = window_->windowState();
        *out = integer(s & Qt::WindowMinimized   ? KC_STATE_MINIMISED
                            : s & Qt::WindowMaximized ? KC_STATE_MAXIMISED
                                                      : KC_STATE_NORMAL);
        return KC_OK;
    }
    case KC_PROP_TEXT:
        if (auto *edit = dynamic_cast<EditWidget *>(u->widget)) {
            auto gbk = toGbk(edit->text());
            if (!gbk)
                return failWith(out, reasonText("文本中有无法用 GBK 表示的字符"));
            *out = textValue(*gbk);
        } else {
            *out = textValue(u->text);
        }
        return KC_OK;
    case KC_PROP_DIALOG_MODE:
        *out = integer(u->dialogMode);
        return KC_OK;
    case KC_PROP_FILE_NAME:
        *out = textValue(u->fileName);
        return KC_OK;
    default:
        return KC_BAD_CALL;
    }
}

int32_t Session::writeProperty(uint32_t, uint32_t control, int32_t property, const kc_value *value) {
    Unit *u = unit(control);
    if (!u || !value)
        return KC_BAD_CALL;
    const bool isWindow = control == KC_WINDOW_UNIT && window_;
    if (property == KC_PROP_TEXT || property == KC_PROP_FILE_NAME) {
        if (!isText(*value))
            return KC_BAD_CALL;
        const char *text = textOf(*value);
        if (property == KC_PROP_FILE_NAME) {
            u->fileName = text;
            return KC_OK;
        }
        u->text = text;
        if (auto *edit = dynamic_cast<EditWidget *>(u->widget))
            edit->setText(fromGbk(text));
        else if (auto *label = dynamic_cast<LabelWidget *>(u->widget))
            label->setCaption(fromGbk(text));
        else if (auto *title = dynamic_cast<TransparentLabel *>(u->widget))
            title->setText(fromGbk(text), u->def.text_colour);
        return KC_OK;
    }
    if (!isInteger(*value))
        return KC_BAD_CALL;
    const auto v = static_cast<int32_t>(value->as.integer);
    switch (property) {
    case KC_PROP_LEFT:
    case KC_PROP_TOP:
    case KC_PROP_WIDTH:
    case KC_PROP_HEIGHT: {
        if (isWindow) {
            if (property == KC_PROP_LEFT)
                window_->move(v, window_->y());
            else if (property == KC_PROP_TOP)
                window_->move(window_->x(), v);
            else
                resizeWindow(property, v);
            return KC_OK;
        }
        QRect &g = u->geometry;
        if (property == KC_PROP_LEFT)
            g.moveLeft(v);
        else if (property == KC_PROP_TOP)
            g.moveTop(v);
        else if (property == KC_PROP_WIDTH)
            g.setWidth(v);
        else
            g.setHeight(v);
        if (u->widget)
            u->widget->setGeometry(g.x(), g.y(), std::max(0, g.width()), std::max(0, g.height()));
        return KC_OK;
    }
    case KC_PROP_BACK_COLOUR:
        u->backColour = static_cast<uint32_t>(v);
        if (auto *label = dynamic_cast<LabelWidget *>(u->widget))
            label->setBackColour(u->backColour);
        else if (auto *edit = dynamic_cast<EditWidget *>(u->widget))
            edit->setColours(u->backColour, u->def.text_colour);
        else if (isWindow)
            window_->setBackground(u->backColour, firstFrame(u->picture));
        return KC_OK;
    case KC_PROP_WINDOW_STATE:
        if (!isWindow)
            return KC_BAD_CALL;
        setWindowState(v);
        return KC_OK;
    case KC_PROP_DIALOG_MODE:
        u->dialogMode = v;
        return KC_OK;
    default:
        return KC_BAD_CALL;
    }
}

bool Session::showDialog(Unit &dialog) {
    QFileDialog box(window_.get());
    box.setObjectName(fromGbk(dialog.name));
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setWindowTitle(QStringLiteral("Rozorav"));
    if (dialog.dialogMode == 1) {
        box.setAcceptMode(QFileDialog::AcceptSave);
        box.setFileMode(QFileDialog::AnyFile);
    } else {
        box.setAcceptMode(QFileDialog::AcceptOpen);
        box.setFileMode(QFileDialog::ExistingFile);
    }
    if (!dialog.fileName.empty()) {
        // A save starts in the earlier file's folder with no name chosen, so
        // that a hasty Enter never offers to write over the picture itself.
        const QString earlier = fromGbk(dialog.fileName);
        if (dialog.dialogMode == 1)
            box.setDirectory(QFileInfo(earlier).absolutePath());
        else
            box.selectFile(earlier);
    }
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return false;
    auto gbk = toGbk(box.selectedFiles().front());
    if (!gbk) {
        QMessageBox::warning(window_.get(), QStringLiteral("Rozorav"),
                             QStringLiteral("文件名中有本程序无法处理的字符，请换一个文件名或文件夹。"));
        return false;
    }
    dialog.fileName = *gbk;
    return true;
}

int32_t Session::command(int32_t cmd, const kc_value *args, uint32_t count, kc_value *result) {
    if (!result)
        return KC_BAD_CALL;
    *result = kc_value{};
    auto arg = [&](uint32_t i) { return i < count ? args[i] : kc_value{}; };
    switch (cmd) {
    case KC_CMD_READ_FILE: {
        if (!isText(arg(0)))
            return KC_BAD_CALL;
        FileResult r = readWholeFile(textOf(arg(0)));
        if (!r.ok)
            return failWith(result, r.reason);
        *result = rozorav::values::buffer(r.buffer);
        return KC_OK;
    }
    case KC_CMD_WRITE_FILE: {
        if (!isText(arg(0)) || !isBuffer(arg(1)))
            return KC_BAD_CALL;
        FileResult r = writeWholeFile(textOf(arg(0)), bufferOf(arg(1)));
        if (!r.ok)
            return failWith(result, r.reason);
        *result = integer(1);
        return KC_OK;
    }
    case KC_CMD_BUFFER_LENGTH: {
        const kc_buffer *b = bufferOf(arg(0));
        *result = integer(b ? static_cast<int64_t>(b->size) : 0);
        return KC_OK;
    }
    case KC_CMD_LEFT_PART:
    case KC_CMD_RIGHT_PART: {
        if (!isBuffer(arg(0)) || !isInteger(arg(1)))
            return KC_BAD_CALL;
        kc_buffer *b = cmd == KC_CMD_LEFT_PART ? leftPart(bufferOf(arg(0)), arg(1).as.integer)
                                               : rightPart(bufferOf(arg(0)), arg(1).as.integer);
        if (!b)
            return failWith(result, reasonText("内存不足"));
        *result = rozorav::values::buffer(b);
        return KC_OK;
    }
    case KC_CMD_TEXT_TO_BUFFER: {
        kc_buffer *b = textToBuffer(textOf(arg(0)));
        if (!b)
            return failWith(result, reasonText("内存不足"));
        *result = rozorav::values::buffer(b);
        return KC_OK;
    }
    case KC_CMD_SPLIT_BUFFER: {
        if (!isBuffer(arg(0)) || !isBuffer(arg(1)))
            return KC_BAD_CALL;
        kc_buffer_list *list = split(bufferOf(arg(0)), bufferOf(arg(1)));
        if (!list)
            return failWith(result, reasonText("内存不足"));
        *result = rozorav::values::list(list);
        return KC_OK;
    }
    case KC_CMD_MESSAGE_BOX: {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Rozorav"), fromGbk(textOf(arg(0))),
                        QMessageBox::Ok, window_.get());
        box.setObjectName(QStringLiteral("messageBox"));
        box.exec();
        *result = integer(1);
        return KC_OK;
    }
    case KC_CMD_COLOUR: {
        auto part = [&](uint32_t i) { return static_cast<uint32_t>(arg(i).as.integer) & 0xFF; };
        *result = integer(part(0) | (part(1) << 8) | (part(2) << 16));
        return KC_OK;
    }
    case KC_CMD_SHOW_DIALOG: {
        Unit *dialog = arg(0).tag == KC_CONTROL ? unit(arg(0).as.control) : nullptr;
        if (!dialog || dialog->def.type != KC_TYPE_DIALOG)
            return KC_BAD_CALL;
        *result = integer(showDialog(*dialog) ? 1 : 0);
        return KC_OK;
    }
    case KC_CMD_CLOSE_WINDOW:
        if (window_)
            window_->close();
        *result = integer(1);
        return KC_OK;
    case KC_CMD_SEED_RANDOM:
        if (isInteger(arg(0)))
            generator().seed(static_cast<uint64_t>(arg(0).as.integer));
        else
            reseedFromSystem();
        *result = integer(1);
        return KC_OK;
    case KC_CMD_RANDOM_INTEGER: {
        int64_t low = arg(0).as.integer, high = arg(1).as.integer;
        if (low > high)
            std::swap(low, high);
        *result = integer(std::uniform_int_distribution<int64_t>(low, high)(generator()));
        return KC_OK;
    }
    default:
        return KC_BAD_CALL;
    }
}

} // namespace kcore
