/*
 * Builds the options screen in code and keeps it in step with the stored settings. SectionRows
 * describes the current section as a list of rows; Show paints one page of that list onto a fixed
 * set of row elements, and the button operations turn an element's number back into a row through
 * the page number. Values are read from Settings or Prefs at each repaint, so no second copy can
 * go stale. Rebinding takes two steps: Choose marks a row as listening, then TakeKey receives the
 * next press and hands it to Bind or BindPad, which swap it with whichever row had it.
 */
#include "menus/OptionsMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/services/Services.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Catalogue.h"
#include "platform/ui/Image.h"
#include "platform/ui/Operations.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "progress/Keys.h"

namespace skyshift {

// One row of a section: what it shows and which setting it changes.
struct OptionsMenu::Row {
    // The kind decides what `key` means. Key and Pad rows hold the path of a binding list,
    // Operation and PadOperation rows hold the name of an operation, and the other kinds hold the
    // name of a single value. A new kind needs a branch in ValueText, Choose or Step, and Show if
    // it has arrows.
    enum class Kind { Key, Operation, Pad, PadOperation, Flag, Choice, Words, Volume, Language };
    // The label is kept as a bare pointer, so its text must outlive the row; the rows made here
    // pass constant texts.
    Row(Kind k, const char* l, std::string setting) : kind(k), label(l), key(std::move(setting)) {}
    Kind kind;
    const char* label;
    std::string key;                 // the setting (Key: the first binding list)
    std::vector<std::string> lists;  // Key: every binding list the row's key is in
    int index = 0;                   // Key: the key's place in those lists
    bool flagDefault = false;
    std::vector<double> choices;  // Choice: the values, in order
    enum class Shown { Percent, Size, Fps, Plain } shown = Shown::Plain;
    double numberDefault = 0;
    std::vector<std::string> words;       // Words: the setting's texts, in order
    std::vector<const char*> wordsShown;  // Words: each as the row shows it (translated as drawn)
    std::string textDefault;              // Words: the one taken when the file has none of them
};

namespace {

using Kind = OptionsMenu::Row::Kind;
constexpr const char* kScreen = "Options";

// The window sizes offered (the width row carries the height with it).
struct WindowSize {
    int width, height;
};
// Must stay in order of width: Step takes the last entry no wider than the stored width. The
// choices 0 to 4 of the window size row are places in this table, so the two grow together.
constexpr WindowSize kSizes[] = {{1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}, {2560, 1440}};

// Keys the menus need whatever the bindings say.
bool KeptForMenus(const std::string& key) {
    // Names are compared whole and with their case. TakeKey asks this before it binds a keyboard
    // key; Escape has already been handled there as the cancel key.
    for (const char* k : {"Escape", "Return", "Up", "Down", "Left", "Right", "F1", "F12"})
        if (key == k) return true;
    return false;
}

// The keys a binding shows most, named in the player's language (a value shown is translated as
// it is drawn); any other key shows by SDL's name, as the keyboard's caps print it.
constexpr const char* kKeyNames[] = {
    SKY_TEXT("Space"),      SKY_TEXT("Left Shift"), SKY_TEXT("Right Shift"), SKY_TEXT("Left Ctrl"),
    SKY_TEXT("Right Ctrl"), SKY_TEXT("Left Alt"),   SKY_TEXT("Return"),      SKY_TEXT("Escape"),
    SKY_TEXT("Tab"),        SKY_TEXT("Backspace")};

// A key's name for a sentence (the status line).
std::string KeyName(const std::string& key) {
    // Only the names in the table are translated: "Space" goes through Tr, while "G" or the "-" of
    // an unbound row comes back unchanged.
    for (const char* k : kKeyNames)
        if (key == k) return Tr(key);
    return key;
}

// A pad button as the pad's own caps print it (SDL names them "a", "leftshoulder"...).
std::string PadName(const std::string& button) {
    // For display only. The settings keep SDL's name, so a row that shows LB still stores
    // "leftshoulder". A name not in the table, the "-" of an unbound row among them, passes
    // through.
    static const std::pair<const char*, const char*> names[] = {{"a", "A"},
                                                                {"b", "B"},
                                                                {"x", "X"},
                                                                {"y", "Y"},
                                                                {"leftshoulder", "LB"},
                                                                {"rightshoulder", "RB"},
                                                                {"leftstick", "LS"},
                                                                {"rightstick", "RS"},
                                                                {"back", "Back"},
                                                                {"start", "Start"},
                                                                {"guide", "Guide"}};
    for (const auto& [sdl, shown] : names)
        if (button == sdl) return shown;
    return button;
}

// The order is that of the cases in SectionRows, because a tab sends its place in this list as the
// section number.
constexpr const char* kSectionNames[] = {SKY_TEXT("CONTROLS"), SKY_TEXT("SOUND"),
                                         SKY_TEXT("DISPLAY"), SKY_TEXT("ACCESSIBILITY"),
                                         SKY_TEXT("LANGUAGE")};
// Has to match the number of names above: Build makes this many tabs, and Section refuses any
// number from here up.
constexpr int kSections = 5;

std::string Percent(double v) {
    // Rounded, not cut off: a volume of 0.7 stored as a float is slightly less than 0.7, so
    // cutting would show 69 % where lround gives 70 %.
    return std::to_string(static_cast<int>(std::lround(v * 100))) + " %";
}

Settings& TheSettings() {
    return Settings::Of(Runtime::Current());
}

}  // namespace

// Makes a new list from section_ on every call. A caller that holds a reference to one row must
// keep the whole list alive while it uses it. The lambdas each fill the fields that one kind of
// row needs, and the switch then reads as a table.
std::vector<OptionsMenu::Row> OptionsMenu::SectionRows() const {
    using R = Row;
    auto key = [](const char* label, std::vector<std::string> lists, int index) {
        // The first list is read here, before the vector is moved from on the next line. ValueText
        // shows the key from this list alone, while Bind writes to all of them: the Left row reads
        // "bindings.Horizontal-" and also writes "bindings.Mouse X-".
        R r{Kind::Key, label, "bindings." + lists[0]};
        r.lists = std::move(lists);
        r.index = index;
        return r;
    };
    // Here `key` is the bare operation name, not a path. The settings map keys to operations, so
    // ValueText has to search for the key that lists it.
    auto op = [](const char* label, const char* operation) {
        R r{Kind::Operation, label, operation};
        return r;
    };
    auto pad = [](const char* label, const char* control) {
        R r{Kind::Pad, label, std::string("gamepad.buttons.") + control};
        return r;
    };
    // The gamepad's counterpart of `op`; its name is looked up under "gamepad.operations" instead.
    auto padOp = [](const char* label, const char* operation) {
        R r{Kind::PadOperation, label, operation};
        return r;
    };
    auto flag = [](const char* label, const char* setting, bool byDefault) {
        R r{Kind::Flag, label, setting};
        r.flagDefault = byDefault;
        return r;
    };
    // Values go in rising order, since More moves one place to the right and Less one to the left.
    // A row shown as Size lists places in kSizes, not widths.
    auto choice = [](const char* label, const char* setting, std::vector<double> values,
                     R::Shown shown, double byDefault) {
        R r{Kind::Choice, label, setting};
        r.choices = std::move(values);
        r.shown = shown;
        r.numberDefault = byDefault;
        return r;
    };
    auto words = [](const char* label, const char* setting,
                    std::vector<std::pair<std::string, const char*>> values,
                    const char* byDefault) {
        R r{Kind::Words, label, setting};
        // Splits each pair over two parallel lists, the stored word and the text shown for it. One
        // index must mean the same entry in both, because ValueText finds the place in one and
        // reads the other.
        for (auto& [value, shown] : values) {
            r.words.push_back(value);
            r.wordsShown.push_back(shown);
        }
        r.textDefault = byDefault;
        return r;
    };
    // A section number with no case of its own gets the language row, which is how section 4
    // reaches it.
    switch (section_) {
        case 0:
            // Left and Turn left both use the Horizontal- list, at places 0 and 2. Only the first
            // of them is also tied to Mouse X-, so rebinding Turn left leaves that list alone.
            // Right and Turn right are paired in the same way.
            return {
                key(SKY_TEXT("Left"), {"Horizontal-", "Mouse X-"}, 0),
                key(SKY_TEXT("Right"), {"Horizontal+", "Mouse X+"}, 0),
                key(SKY_TEXT("Accelerate / climb"), {"Vertical+", "Mouse Y+"}, 0),
                key(SKY_TEXT("Brake / dive"), {"Vertical-", "Mouse Y-"}, 0),
                key(SKY_TEXT("Turn left"), {"Horizontal-"}, 2),
                key(SKY_TEXT("Turn right"), {"Horizontal+"}, 2),
                key(SKY_TEXT("Cruise forward"), {"Forward"}, 0),
                key(SKY_TEXT("Fire guns"), {"Fire1"}, 0),
                key(SKY_TEXT("Fire missiles"), {"Fire2"}, 0),
                key(SKY_TEXT("Next camera"), {"C"}, 0),
                op(SKY_TEXT("Switch form"), "PT07GamePlay.ChangeMode"),
                op(SKY_TEXT("Respawn"), "PT07GamePlay.Respawn"),
                pad(SKY_TEXT("Fire guns (gamepad)"), "Fire1"),
                pad(SKY_TEXT("Fire missiles (gamepad)"), "Fire2"),
                pad(SKY_TEXT("Next camera (gamepad)"), "C"),
                padOp(SKY_TEXT("Switch form (gamepad)"), "PT07GamePlay.ChangeMode"),
                padOp(SKY_TEXT("Respawn (gamepad)"), "PT07GamePlay.Respawn"),
                flag(SKY_TEXT("Invert pitch"), "invertPitch", false),
                flag(SKY_TEXT("Flight assist"), "flightAssist", true),
                choice(SKY_TEXT("Gamepad dead zone"), "gamepad.deadZone",
                       {0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4, 0.5}, R::Shown::Percent, 0.15),
                choice(SKY_TEXT("Gamepad sensitivity"), "gamepad.sensitivity",
                       {0.5, 0.75, 1, 1.25, 1.5, 1.75, 2}, R::Shown::Percent, 1),
            };
        case 1: {
            // The master volume lives in Prefs, unlike the other rows of this section, which are
            // in Settings. That is why it has a kind of its own in place of a Choice.
            R master{Kind::Volume, SKY_TEXT("Master volume"), keys::SoundVolume};
            return {
                master,
                choice(SKY_TEXT("Effects volume"), "sound.effects",
                       {0, .1, .2, .3, .4, .5, .6, .7, .8, .9, 1}, R::Shown::Percent, 1),
                choice(SKY_TEXT("Music and ambience"), "sound.music",
                       {0, .1, .2, .3, .4, .5, .6, .7, .8, .9, 1}, R::Shown::Percent, 1),
                flag(SKY_TEXT("Mute when the window loses focus"), "sound.muteOnFocusLoss", true),
                flag(SKY_TEXT("Pause when the window loses focus"), "pauseOnFocusLoss", true),
            };
        }
        case 2:
            return {
                // What the window draws (shadows, fog, rain, distance): docs/controls.md.
                words(SKY_TEXT("Graphics quality"), "graphics.quality",
                      {{"auto", SKY_TEXT("Automatic")},
                       {"low", SKY_TEXT("Low")},
                       {"medium", SKY_TEXT("Medium")},
                       {"high", SKY_TEXT("High")}},
                      "auto"),
                choice(SKY_TEXT("Window size"), "window.width", {0, 1, 2, 3, 4}, R::Shown::Size, 0),
                flag(SKY_TEXT("Full screen"), "window.fullscreen", false),
                flag(SKY_TEXT("Vertical sync"), "window.vsync", true),
                choice(SKY_TEXT("Frame-rate cap"), "window.frameCap", {0, 30, 60, 120, 144},
                       R::Shown::Fps, 0),
            };
        case 3:
            return {
                choice(SKY_TEXT("UI scale"), "ui.scale", {0.75, 1, 1.25, 1.5}, R::Shown::Percent,
                       1),
                flag(SKY_TEXT("Larger text"), "ui.largerText", false),
                flag(SKY_TEXT("Colour-blind-safe palette"), "ui.colourBlind", false),
                flag(SKY_TEXT("Reduced shake and flashes"), "ui.reducedEffects", false),
                flag(SKY_TEXT("Press once for held controls"), "controls.holdToToggle", false),
            };
        default: {
            R language{Kind::Language, SKY_TEXT("Language"), "language"};
            return {language};
        }
    }
}

// Nothing to visit: Build makes the elements, and the values the screen changes are kept in
// Settings and Prefs.
void OptionsMenu::fields(FieldVisitor&) {}

void OptionsMenu::Awake() {
    // Open and Back use root_ without testing it, so the tree has to exist before either is
    // called.
    Build();
}

// --- the elements ------------------------------------------------------------------------

namespace {

// Makes each piece of the screen below the root: a child of `parent` with a RectTransform of the
// given size at a local position. Where the size is passed as zero, the caller turns on stretching
// next.
Object& Element(Runtime& rt, Object& parent, const std::string& name, Vec2 position, Vec2 size) {
    Object& o = rt.CreateObject(name, &parent);
    auto& r = o.AddComponent<RectTransform>();
    r.SetSize(size);
    o.transform().SetLocalPosition({position.x, position.y, 0});
    return o;
}

Text& Label(Runtime& rt, Object& parent, const std::string& name, Vec2 position, Vec2 size,
            const std::string& text, int fontSize, TextAnchor alignment = TextAnchor::MiddleCenter,
            Color color = Color::White()) {
    Object& o = Element(rt, parent, name, position, size);
    auto& t = o.AddComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.alignment = alignment;
    t.color = color;
    return t;
}

// The click is bound by name: `op` must be spelled as one of the operations registered at the end
// of the file, and it is sent to the owner's object with `arg`. If `label` is given it receives
// the button's Text, so the caller can change the words later.
Object& ButtonElement(Runtime& rt, Object& parent, Component& owner, const std::string& name,
                      Vec2 position, Vec2 size, Color color, const char* op, int arg,
                      const std::string& text, int fontSize, Ref<Text>* label = nullptr) {
    Object& o = Element(rt, parent, name, position, size);
    o.AddComponent<Image>().color = color;
    auto& b = o.AddComponent<Button>();
    ButtonBinding binding;
    binding.op = op;
    binding.arg = arg;
    binding.target = Ref<Object>(&owner.gameObject());
    b.onClick.push_back(binding);
    Object& l = Element(rt, o, "Label", {0, 0}, {0, 0});
    // Stretched over the button, so the text needs no size of its own and follows whatever size
    // the button is given.
    l.GetComponent<RectTransform>()->SetStretch(true);
    auto& t = l.AddComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    if (label) *label = Ref<Text>(&t);
    return o;
}

const Color kPanel{0.114f, 0.161f, 0.224f, 1};
const Color kButton{0.184f, 0.502f, 0.929f, 1};
const Color kValue{0.2f, 0.25f, 0.33f, 1};
const Color kTab{0.2f, 0.25f, 0.33f, 1};
const Color kTabOn{0.153f, 0.682f, 0.376f, 1};
const Color kBack{0.922f, 0.341f, 0.341f, 1};

}  // namespace

// Creates the whole tree at once and leaves it switched off. Later changes of page or section add
// no elements: Show only rewrites texts, colours and what is active.
void OptionsMenu::Build() {
    Runtime& rt = runtime();
    Object& me = gameObject();
    // A canvas of its own over every other one; a full-screen dimmer takes the pointer from
    // whatever is beneath.
    Object& root = rt.CreateObject("OptionsScreen", &me);
    auto& canvas = root.AddComponent<Canvas>();
    canvas.sortingOrder = 100;
    // The panel fits a 1280 x 720 canvas: the whole UI scale range; the dimmer hides the rest.
    canvas.largestUiScale = 1.5f;
    canvas.coversBelow = true;
    // This reference is what isOpen tests and what Open and Back switch on and off.
    root_ = Ref<Object>(&root);
    Object& dim = Element(rt, root, "Dimmer", {0, 0}, {0, 0});
    dim.GetComponent<RectTransform>()->SetStretch(true);
    dim.AddComponent<Image>().color = Color(0, 0, 0, 0.75f);
    // Fits a 1280 x 720 canvas: the whole screen at a UI scale of 150 %.
    Object& panel = Element(rt, dim, "Panel", {0, 0}, {1240, 700});
    panel.AddComponent<Image>().color = kPanel;
    title_ = Ref<Text>(&Label(rt, panel, "Title", {0, 300}, {1200, 70}, SKY_TEXT("OPTIONS"), 48,
                              TextAnchor::MiddleCenter, Color(0.949f, 0.788f, 0.298f, 1)));
    // Emptied first so that place i in the list is the tab of section i, which Show relies on when
    // it colours them.
    tabs_.clear();
    for (int i = 0; i < kSections; ++i)
        tabs_.push_back(
            Ref<Object>(&ButtonElement(rt, panel, *this, "Tab" + std::to_string(i + 1),
                                       {-460, 200 - 85.f * static_cast<float>(i)}, {280, 70}, kTab,
                                       "OptionsMenu.Section", i, kSectionNames[i], 26)));
    rows_.clear();
    // One set of rows serves every page of every section. The buttons therefore send the place on
    // the page, not the place in the section: Less on the third row sends 2, and Step adds the
    // page's offset.
    for (int i = 0; i < kRowsPerPage; ++i) {
        RowElements e;
        // Rows are 60 high and 68 apart, which leaves a gap of 8: the first three sit at 215, 147
        // and 79. More rows to a page would run down into the status line at -250.
        const float y = 215 - 68.f * static_cast<float>(i);
        Object& row = Element(rt, panel, "Row" + std::to_string(i + 1), {150, y}, {900, 60});
        e.row = Ref<Object>(&row);
        e.label = Ref<Text>(
            &Label(rt, row, "Name", {-230, 0}, {440, 60}, "", 26, TextAnchor::MiddleLeft));
        e.less = Ref<Object>(&ButtonElement(rt, row, *this, "Less", {35, 0}, {70, 56}, kButton,
                                            "OptionsMenu.Less", i, "<", 32));
        // The value is itself a button, so a click on it can start listening or flip a flag. Its
        // Text comes back through e.valueText, which has to be filled before e is added to rows_.
        e.value = Ref<Object>(&ButtonElement(rt, row, *this, "Value", {225, 0}, {290, 56}, kValue,
                                             "OptionsMenu.Choose", i, "", 26, &e.valueText));
        e.more = Ref<Object>(&ButtonElement(rt, row, *this, "More", {415, 0}, {70, 56}, kButton,
                                            "OptionsMenu.More", i, ">", 32));
        rows_.push_back(e);
    }
    status_ = Ref<Text>(&Label(rt, panel, "Status", {150, -250}, {900, 40}, "", 24,
                               TextAnchor::MiddleCenter, Color(0.949f, 0.788f, 0.298f, 1)));
    // The page, reset and back buttons call operations without a parameter, hence kNoArg where the
    // row buttons pass their place.
    pagePrev_ = Ref<Object>(&ButtonElement(rt, panel, *this, "PreviousPage", {-250, -310}, {70, 60},
                                           kButton, "OptionsMenu.PreviousPage",
                                           ButtonBinding::kNoArg, "<", 32));
    pageText_ = Ref<Text>(&Label(rt, panel, "Page", {-160, -310}, {100, 60}, "", 26));
    pageNext_ =
        Ref<Object>(&ButtonElement(rt, panel, *this, "NextPage", {-70, -310}, {70, 60}, kButton,
                                   "OptionsMenu.NextPage", ButtonBinding::kNoArg, ">", 32));
    reset_ = Ref<Object>(&ButtonElement(rt, panel, *this, "Reset", {180, -310}, {300, 60}, kButton,
                                        "OptionsMenu.ResetControls", ButtonBinding::kNoArg,
                                        SKY_TEXT("RESET CONTROLS"), 26));
    ButtonElement(rt, panel, *this, "Back", {470, -310}, {240, 60}, kBack, "OptionsMenu.Back",
                  ButtonBinding::kNoArg, SKY_TEXT("BACK"), 30);
    // The screen starts closed; Open switches it on.
    root.SetActive(false);
}

// --- showing -----------------------------------------------------------------------------

bool OptionsMenu::isOpen() const {
    // Testing root_ first makes the answer false, not a null access, before Build has run.
    return root_ && root_->activeSelf();
}

std::string OptionsMenu::listening() const {
    // Empty when no row is waiting, otherwise "pad" or "key" for the sort of press the row wants.
    // listeningRow_ is a place on the page, with -1 for none, so the page's offset is added before
    // the row is looked up.
    if (listeningRow_ < 0) return {};
    const auto rows = SectionRows();
    const std::size_t at = static_cast<std::size_t>(page_ * kRowsPerPage + listeningRow_);
    if (at >= rows.size()) return {};
    return rows[at].kind == Kind::Pad || rows[at].kind == Kind::PadOperation ? "pad" : "key";
}

// Gives the value as the settings hold it, with "-" for a row that has nothing bound. Bind and
// BindPad compare these results and build setting paths from them, so names meant for the eye,
// such as those of PadName, must not be put in here.
std::string OptionsMenu::ValueText(const Row& row) const {
    const Settings& s = TheSettings();
    switch (row.kind) {
        case Kind::Key: {
            // Only the row's first list is read. A row for place 2 shows "-" when that list has
            // two keys or fewer.
            const auto keys = s.List(row.key);
            return row.index < static_cast<int>(keys.size()) ? keys[row.index] : "-";
        }
        case Kind::Operation: {
            // The table runs from key to operations, so this goes through the keys and stops at
            // the first one that lists the operation. A second key for the same operation is not
            // shown.
            for (const std::string& k : s.KeysOf("bindings.operations"))
                for (const std::string& o : s.List("bindings.operations." + k))
                    if (o == row.key) return k;
            return "-";
        }
        case Kind::Pad: {
            // A control may list several buttons; only the first is shown.
            const auto buttons = s.List(row.key);
            return buttons.empty() ? "-" : buttons[0];
        }
        case Kind::PadOperation: {
            for (const std::string& b : s.KeysOf("gamepad.operations"))
                for (const std::string& o : s.List("gamepad.operations." + b))
                    if (o == row.key) return b;
            return "-";
        }
        case Kind::Flag:
            return s.Flag(row.key, row.flagDefault) ? SKY_TEXT("On") : SKY_TEXT("Off");
        case Kind::Volume:
            return Percent(Prefs::GetFloat(keys::SoundVolume, keys::first::SoundVolume));
        case Kind::Language: {
            const std::string l = s.Text(row.key);
            // An empty setting means the system's language, as ApplyLanguage takes it.
            return l.empty() ? SKY_TEXT("System") : Catalogue::NativeName(l);
        }
        case Kind::Words: {
            // A value that is none of them shows as the default.
            auto it =
                std::find(row.words.begin(), row.words.end(), s.Text(row.key, row.textDefault));
            if (it == row.words.end())
                it = std::find(row.words.begin(), row.words.end(), row.textDefault);
            // If the default were missing from the words as well, `at` would equal the length of
            // the list, and the test below then returns the default's own text and does not read
            // past the end.
            const auto at = static_cast<std::size_t>(it - row.words.begin());
            return at < row.wordsShown.size() ? row.wordsShown[at] : row.textDefault;
        }
        case Kind::Choice: {
            // Shows the stored numbers, not an entry of kSizes, so a window of 1000 x 700 set by
            // other means appears as just that.
            if (row.shown == Row::Shown::Size) {
                const int w = static_cast<int>(s.Number("window.width", 1280));
                const int h = static_cast<int>(s.Number("window.height", 720));
                return std::to_string(w) + " x " + std::to_string(h);
            }
            const double v = s.Number(row.key, row.numberDefault);
            if (row.shown == Row::Shown::Percent) return Percent(v);
            // Zero stands for no cap, and a negative number is shown the same way.
            if (row.shown == Row::Shown::Fps)
                return v <= 0 ? SKY_TEXT("Off") : std::to_string(lround(v));
            return std::to_string(v);
        }
    }
    return {};
}

// Repaints the screen from section_, page_, listeningRow_, statusLine_ and the stored values. Code
// that changes any of these calls it afterwards, as nothing else here refreshes the rows.
void OptionsMenu::Show() {
    if (!root_) return;
    const auto rows = SectionRows();
    // Division rounded up: if a page held 7 rows, 21 rows would give (21 + 6) / 7 = 3 pages and 22
    // rows would give 4.
    const int pages = static_cast<int>((rows.size() + kRowsPerPage - 1) / kRowsPerPage);
    // NextPage adds one without looking, so this clamp is what stops it on the last page. The
    // inner max keeps the range valid for an empty list.
    page_ = std::clamp(page_, 0, std::max(0, pages - 1));
    for (int i = 0; i < kSections; ++i)
        if (auto* img = tabs_[static_cast<std::size_t>(i)]->GetComponent<Image>())
            img->color = i == section_ ? kTabOn : kTab;
    for (int i = 0; i < kRowsPerPage; ++i) {
        RowElements& e = rows_[static_cast<std::size_t>(i)];
        const std::size_t at = static_cast<std::size_t>(page_ * kRowsPerPage + i);
        e.row->SetActive(at < rows.size());
        // Elements beyond the last row are hidden and skipped before `rows` is indexed; their old
        // texts stay until a later page fills them.
        if (at >= rows.size()) continue;
        const Row& r = rows[at];
        e.label->text = r.label;
        // Kinds with a range of values get the arrows. Bindings and flags are changed through the
        // value button alone.
        const bool arrows = r.kind == Kind::Choice || r.kind == Kind::Words ||
                            r.kind == Kind::Volume || r.kind == Kind::Language;
        e.less->SetActive(arrows);
        e.more->SetActive(arrows);
        const bool pad = r.kind == Kind::Pad || r.kind == Kind::PadOperation;
        // The waiting row shows dots in place of its value. Pad names are made readable only here,
        // after ValueText has returned the stored name.
        e.valueText->text = listeningRow_ == i ? "..." : pad ? PadName(ValueText(r)) : ValueText(r);
    }
    pageText_->text = pages > 1 ? std::to_string(page_ + 1) + " / " + std::to_string(pages) : "";
    pagePrev_->SetActive(pages > 1);
    pageNext_->SetActive(pages > 1);
    // The button resets control settings only, so it appears just in section 0, which lists them.
    reset_->SetActive(section_ == 0);
    status_->text = statusLine_;
}

// --- buttons -----------------------------------------------------------------------------

void OptionsMenu::Open() {
    CustomAnalytics::logLevelStarted("Options", kScreen);
    // Each opening starts at the first page of the controls, with no row listening and no message
    // left from last time.
    section_ = 0;
    page_ = 0;
    listeningRow_ = -1;
    statusLine_.clear();
    root_->SetActive(true);
    Show();
}

void OptionsMenu::Back() {
    // While a row is listening, Back only ends the listening and keeps the screen open; a second
    // Back closes it.
    if (listeningRow_ >= 0) {
        listeningRow_ = -1;
        statusLine_.clear();
        Show();
        return;
    }
    root_->SetActive(false);
}

void OptionsMenu::Section(int section) {
    // Without this test a wrong number would show the language row with no tab lit, since
    // SectionRows has a default case.
    if (section < 0 || section >= kSections) {
        log::Warn("options: there is no section {}", section);
        return;
    }
    section_ = section;
    page_ = 0;
    // The listening row is a place on the page being left. Kept, it would make the next key bind
    // whatever row stands at that place in the new section.
    listeningRow_ = -1;
    statusLine_.clear();
    Show();
}

void OptionsMenu::NextPage() {
    ++page_;
    // Dropped for the same reason as in Section: the same place on another page is another row.
    listeningRow_ = -1;
    Show();
}

void OptionsMenu::PreviousPage() {
    if (page_ > 0) --page_;
    listeningRow_ = -1;
    Show();
}

void OptionsMenu::Less(int row) {
    Step(row, -1);
}
void OptionsMenu::More(int row) {
    Step(row, +1);
}

void OptionsMenu::Choose(int row) {
    const auto rows = SectionRows();
    const std::size_t at = static_cast<std::size_t>(page_ * kRowsPerPage + row);
    // Nothing is indexed until both tests pass. They catch a negative place and a place beyond the
    // last row, as on a last page that is only partly filled.
    if (row < 0 || at >= rows.size()) return;
    const Row& r = rows[at];
    Settings& s = TheSettings();
    switch (r.kind) {
        case Kind::Key:
        case Kind::Operation:
            // Nothing is bound yet: the row is only marked, and the change comes when TakeKey gets
            // a press.
            listeningRow_ = row;
            statusLine_ = SKY_TEXT("Press a key. Escape cancels.");
            break;
        case Kind::Pad:
        case Kind::PadOperation:
            listeningRow_ = row;
            statusLine_ = SKY_TEXT("Press a gamepad button. Back cancels.");
            break;
        case Kind::Flag:
            // Writes the opposite of what the row shows, using the row's default when reading, so
            // the first click on an unset flag that defaults to on turns it off.
            s.ChangeFlag(r.key, !s.Flag(r.key, r.flagDefault));
            // Larger text and the colour-blind palette are flags, so the interface is brought up
            // to date before the repaint.
            ApplyToUi(runtime());
            break;
        default:
            // For the kinds with arrows, a click on the value counts as one step forward. Step
            // repaints by itself, hence the return.
            Step(row, +1);
            return;
    }
    Show();
}

void OptionsMenu::Step(int row, int direction) {
    const auto rows = SectionRows();
    const std::size_t at = static_cast<std::size_t>(page_ * kRowsPerPage + row);
    if (row < 0 || at >= rows.size()) return;
    const Row& r = rows[at];
    Settings& s = TheSettings();
    if (r.kind == Kind::Volume) {
        const float v = Prefs::GetFloat(keys::SoundVolume, keys::first::SoundVolume);
        // Snaps to whole tenths as it steps: 0.33 with More gives 3.3 + 1 = 4.3, rounded to 4, so
        // 0.4. The clamp holds the volume at 0 and 1.
        const float next =
            std::clamp(std::round(v * 10.f + static_cast<float>(direction)) / 10.f, 0.f, 1.f);
        Prefs::SetFloat(keys::SoundVolume, next);
    } else if (r.kind == Kind::Language) {
        // The empty entry in front is the choice to follow the system, so the list is never empty
        // and the remainder below never divides by zero.
        std::vector<std::string> languages{""};
        for (const std::string& l : Catalogue::Languages(runtime().assetsDir() / "locale"))
            languages.push_back(l);
        const std::string now = s.Text(r.key);
        const auto it = std::find(languages.begin(), languages.end(), now);
        // A stored language that is not among those found counts as the system entry, and the step
        // goes on from there.
        const int i = it == languages.end() ? 0 : static_cast<int>(it - languages.begin());
        const int n = static_cast<int>(languages.size());
        // Languages go round, unlike the other rows. C++ keeps the sign in a remainder, so n is
        // added and taken off again: with n = 4, Less from 0 gives (-1 + 4) % 4 = 3, the last
        // language.
        s.ChangeText(r.key, languages[static_cast<std::size_t>(((i + direction) % n + n) % n)]);
        ApplyLanguage(runtime(), true);
    } else if (r.kind == Kind::Words) {
        // From the one the file holds (the default for anything else), a step, at the ends held.
        const auto it = std::find(r.words.begin(), r.words.end(), s.Text(r.key, r.textDefault));
        const auto def = std::find(r.words.begin(), r.words.end(), r.textDefault);
        const int i = static_cast<int>((it == r.words.end() ? def : it) - r.words.begin());
        // From "medium" at place 2, More gives "high" at 3; another More stays at 3 and writes the
        // same word again.
        const int next = std::clamp(i + direction, 0, static_cast<int>(r.words.size()) - 1);
        s.ChangeText(r.key, r.words[static_cast<std::size_t>(next)]);
    } else if (r.kind == Kind::Choice) {
        const int n = static_cast<int>(r.choices.size());
        int i = 0;
        if (r.shown == Row::Shown::Size) {
            const int w = static_cast<int>(s.Number("window.width", 1280));
            // Finds the last size no wider than the window: a width of 1500 lands on 1366, so More
            // goes to 1600 x 900. A width below 1280 counts as the first entry, and More from
            // there gives 1366 x 768.
            for (int k = 0; k < n; ++k)
                if (kSizes[k].width <= w) i = k;
            i = std::clamp(i + direction, 0, n - 1);
            // Width and height belong to one entry, so both are written between Hold and Release.
            // A return added between the two calls would skip Release.
            s.Hold();
            s.ChangeNumber("window.width", kSizes[i].width);
            s.ChangeNumber("window.height", kSizes[i].height);
            s.Release();
        } else {
            // The nearest offered value to what the file holds, then one step.
            const double v = s.Number(r.key, r.numberDefault);
            // The strict comparison keeps the earlier value on a tie. A dead zone of 0.22 is
            // nearest to 0.2, so More gives 0.25 and Less gives 0.15.
            for (int k = 0; k < n; ++k)
                if (std::abs(r.choices[static_cast<std::size_t>(k)] - v) <
                    std::abs(r.choices[static_cast<std::size_t>(i)] - v))
                    i = k;
            i = std::clamp(i + direction, 0, n - 1);
            s.ChangeNumber(r.key, r.choices[static_cast<std::size_t>(i)]);
        }
        // The UI scale is one of these choices, so the interface is updated along with the
        // setting.
        ApplyToUi(runtime());
    } else {
        // What remains is bindings and flags. Choose deals with those itself and sends only the
        // other kinds here, so the two methods cannot call each other without end.
        Choose(row);
        return;
    }
    Show();
}

void OptionsMenu::ResetControls() {
    Settings& s = TheSettings();
    s.Hold();
    // These names cover the paths that the rows of section 0 write to. A control setting stored
    // under some other name has to be added here, or the reset would pass it by.
    for (const char* k : {"bindings", "gamepad", "invertPitch", "flightAssist"}) s.Reset(k);
    s.Release();
    listeningRow_ = -1;
    statusLine_ = SKY_TEXT("Controls reset to the defaults.");
    Show();
}

// --- rebinding ---------------------------------------------------------------------------

bool OptionsMenu::TakeKey(const std::string& key) {
    // The result tells the caller whether the press was used up. It is false when no row is
    // waiting or the screen is closed; a press that is refused while a row waits still returns
    // true, so it does nothing else.
    if (listeningRow_ < 0 || !isOpen()) return false;
    const auto rows = SectionRows();
    const std::size_t at = static_cast<std::size_t>(page_ * kRowsPerPage + listeningRow_);
    if (at >= rows.size()) return false;
    const Row& r = rows[at];
    // A test for the prefix "pad ", which marks a gamepad button. It is four characters long, so
    // "pad leftshoulder" is passed to BindPad as "leftshoulder".
    const bool fromPad = key.rfind("pad ", 0) == 0;
    // Tested before the kinds are compared, so Escape also ends the wait for a gamepad button, and
    // the pad's Back the wait for a key. Neither can be bound from this screen.
    if ((!fromPad && key == "Escape") || (fromPad && key == "pad back")) {
        listeningRow_ = -1;
        statusLine_.clear();
        Show();
        return true;
    }
    const bool padRow = r.kind == Kind::Pad || r.kind == Kind::PadOperation;
    // The press is swallowed and the row goes on waiting.
    if (fromPad != padRow) return true;  // still listening for the other kind
    // Checked before the name becomes part of a setting path. The row keeps listening after a
    // refusal.
    if (key.empty() || key.size() > 40) {
        log::Warn("options: {} is not a key name", key);
        return true;
    }
    if (fromPad)
        BindPad(r, key.substr(4));
    else if (KeptForMenus(key))
        statusLine_ = Fill(Tr("{} is kept for the menus."), {KeyName(key)});
    else
        Bind(r, key);
    // Listening ends here whether the key was bound or was refused as one kept for the menus; in
    // the second case the status line says why.
    listeningRow_ = -1;
    Show();
    return true;
}

namespace {
// An operation bound through a table of lists (`table` + a key or button name: the operations on
// it) moves from the list of `from` ("-": none) to the list of `to`.
void MoveOperation(Settings& s, const std::string& table, const std::string& operation,
                   const std::string& from, const std::string& to) {
    // An operation that was on nothing has no list to leave; without the test, "-" would be used
    // as a key name in the table.
    if (from != "-") {
        auto ops = s.List(table + from);
        std::erase(ops, operation);
        s.ChangeList(table + from, ops);
    }
    // Read only after the write above. If `from` and `to` are the same, a copy taken earlier would
    // still hold the operation, and it would end up in the list twice.
    auto ops = s.List(table + to);
    ops.push_back(operation);
    s.ChangeList(table + to, ops);
}
}  // namespace

void OptionsMenu::Bind(const Row& row, const std::string& key) {
    Settings& s = TheSettings();
    // Taken before anything is written, because this is the key that the other row receives in the
    // swap.
    const std::string old = ValueText(row);
    const auto rows = SectionRows();
    // The swap touches several lists, so all its writes stand between this and the Release below.
    s.Hold();
    std::string movedFrom;
    // Wherever else the key is, it goes: a row's own key is swapped for the old one, any other
    // place just loses it.
    for (const Row& other : rows) {
        // The row being bound is left out by its label. With guns on G and camera on C, choosing G
        // for the camera first puts C on the guns; the code after the loop then puts G on the
        // camera.
        if (other.kind == Kind::Key && other.label != row.label && ValueText(other) == key) {
            for (const std::string& list : other.lists) {
                auto keys = s.List("bindings." + list);
                // Each list is checked by itself, since a row's lists need not hold the same key
                // at that place; one that differs is left alone.
                if (other.index < static_cast<int>(keys.size()) && keys[other.index] == key) {
                    keys[other.index] = old == "-" ? key : old;
                    s.ChangeList("bindings." + list, keys);
                }
            }
            movedFrom = other.label;
        } else if (other.kind == Kind::Operation && other.label != row.label &&
                   ValueText(other) == key) {
            // Read before the key's list is emptied, because the operations found on it are then
            // put on the old key.
            const auto ops = s.List("bindings.operations." + key);
            s.ChangeList("bindings.operations." + key, {});
            if (old != "-") s.ChangeList("bindings.operations." + old, ops);
            movedFrom = other.label;
        }
    }
    if (row.kind == Kind::Key) {
        // Every list of the row gets the key, so Left changes in Horizontal- and Mouse X-
        // together.
        for (const std::string& list : row.lists) {
            auto keys = s.List("bindings." + list);
            if (row.index < static_cast<int>(keys.size()))
                keys[row.index] = key;
            else
                keys.push_back(key);
            s.ChangeList("bindings." + list, keys);
        }
    } else {
        // Has to come after the loop: if the operation were already on the new key, emptying that
        // key's list for another row would take it off again.
        MoveOperation(s, "bindings.operations.", row.key, old, key);
    }
    s.Release();
    // Blank when no other row had the key, which also clears the prompt to press one. The label
    // was stored untranslated, so it goes through Tr here.
    statusLine_ = movedFrom.empty() ? std::string()
                                    : Fill(Tr("{} was on {}: that now has {}."),
                                           {KeyName(key), Tr(movedFrom), KeyName(old)});
}

void OptionsMenu::BindPad(const Row& row, const std::string& button) {
    Settings& s = TheSettings();
    // Read before the first write, as in Bind, since it is what the other row gets.
    const std::string old = ValueText(row);
    // Gives a pad row the button `to`: a control's list is that button, an operation leaves the
    // button it was on for `to`'s.
    auto give = [&](const Row& r, const std::string& to) {
        if (r.kind == Kind::Pad) {
            // The list is replaced whole, so a control that had two buttons ends with one.
            s.ChangeList(r.key, {to});
            return;
        }
        // Asks for the button the row has at the moment of the move, so the same lambda serves
        // both the row being bound and the one that gives way.
        MoveOperation(s, "gamepad.operations.", r.key, ValueText(r), to);
    };
    s.Hold();
    std::string movedFrom;
    // Another row on the button takes this row's old one in exchange.
    for (const Row& other : SectionRows())
        if ((other.kind == Kind::Pad || other.kind == Kind::PadOperation) && other.key != row.key &&
            ValueText(other) == button) {
            // With guns on "a" and missiles on "b", pressing "a" for missiles gives the guns "b",
            // and the line after the loop gives missiles "a".
            give(other, old == "-" ? button : old);
            movedFrom = other.label;
        }
    give(row, button);
    s.Release();
    statusLine_ = movedFrom.empty() ? std::string()
                                    : Fill(Tr("{} was on {}: that now has {}."),
                                           {PadName(button), Tr(movedFrom), PadName(old)});
}

// --- the settings the game reads ---------------------------------------------------------

void OptionsMenu::ApplyToUi(Runtime& rt) {
    const Settings& s = Settings::Of(rt);
    UISystem& ui = UISystem::Of(rt);
    // The bounds 0.75 and 1.5 are the ends of the choices on the UI scale row, and Build lays its
    // panel out for a scale of at most 1.5, so all three places change together.
    ui.uiScale = static_cast<float>(s.Number("ui.scale", 1, 0.75, 1.5));
    // Larger text is a single step of a quarter more, separate from the scale of the whole
    // interface.
    ui.textScale = s.Flag("ui.largerText", false) ? 1.25f : 1.f;
    ui.colourBlindPalette = s.Flag("ui.colourBlind", false);
}

void OptionsMenu::ApplyLanguage(Runtime& rt, bool followSettings) {
    Catalogue& c = Catalogue::Of(rt);
    // When the settings are not to be followed, the catalogue is emptied and the stored language
    // is not read at all.
    if (!followSettings) {
        c.Clear();
        return;
    }
    std::string language = Settings::Of(rt).Text("language");
    // The empty text is what Step stores for the system entry; it is resolved on each call and not
    // written back, so the setting goes on following the system.
    if (language.empty()) language = Catalogue::SystemLanguage();
    // The same folder from which Step lists the languages on offer.
    c.Use(rt.assetsDir() / "locale", language);
}

// Build's buttons refer to these operations by text, such as "OptionsMenu.Less", so renaming a
// method means changing both places. The INT form is for methods that take the row's place or the
// section number.
SKY_REGISTER_COMPONENT(OptionsMenu);
SKY_OPERATION(OptionsMenu, Open);
SKY_OPERATION(OptionsMenu, Back);
SKY_OPERATION_INT(OptionsMenu, Section);
SKY_OPERATION_INT(OptionsMenu, Less);
SKY_OPERATION_INT(OptionsMenu, More);
SKY_OPERATION_INT(OptionsMenu, Choose);
SKY_OPERATION(OptionsMenu, NextPage);
SKY_OPERATION(OptionsMenu, PreviousPage);
SKY_OPERATION(OptionsMenu, ResetControls);

}  // namespace skyshift
