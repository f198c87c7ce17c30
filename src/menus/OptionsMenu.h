#pragma once
// The options screen, opened from the main menu and from the pause panel's gear. Five sections
// (controls, sound, display, accessibility, language) of rows: a name, and a value changed with
// the arrows beside it or by pressing it (a switch flips, a binding waits for the new key or pad
// button). Every change applies at once and goes to the player's settings file (Settings), the
// master volume to the store's "SoundVolume" as the game keeps it. The screen builds its own
// elements, all of them buttons a mouse, a finger, the arrow keys or the pad's D-pad reach.
// docs/controls.md describes it.
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace skyshift {
using namespace sky;

class OptionsMenu : public Component {
    SKY_COMPONENT(OptionsMenu)
public:
    // Rows on one page of a section.
    static constexpr int kRowsPerPage = 7;

    void fields(FieldVisitor& v) override;
    void Awake() override;

    // Buttons.
    void Open();
    void Back();
    void Section(int section);
    void Less(int row);    // the row's "<"
    void More(int row);    // the row's ">"
    void Choose(int row);  // the row's value: a switch flips, a binding listens, a choice steps
    void NextPage();
    void PreviousPage();
    void ResetControls();

    // The key (SDL's name) or pad button ("pad a") the player pressed while a binding listens
    // (the window sends it as the console's `bind`). False when nothing was listening.
    bool TakeKey(const std::string& key);
    bool isOpen() const;
    // Which binding listens: "" none, "key" or "pad".
    std::string listening() const;
    int section() const { return section_; }

    // Applies the settings that the game itself reads (UI scale, larger text) to this run.
    static void ApplyToUi(Runtime& rt);
    // Loads the catalogue of the language setting (empty: the system's locale's), or English
    // when not `followSettings` (the console without --language).
    static void ApplyLanguage(Runtime& rt, bool followSettings);

    struct Row;

private:
    void Build();
    void Show();
    void Step(int row, int direction);
    std::vector<Row> SectionRows() const;
    std::string ValueText(const Row& row) const;
    void Bind(const Row& row, const std::string& key);
    void BindPad(const Row& row, const std::string& button);

    Ref<Object> root_;
    Ref<Text> title_, status_, pageText_;
    std::vector<Ref<Object>> tabs_;
    struct RowElements {
        Ref<Object> row, less, value, more;
        Ref<Text> label, valueText;
    };
    std::vector<RowElements> rows_;
    Ref<Object> pagePrev_, pageNext_, reset_;
    int section_ = 0;
    int page_ = 0;
    int listeningRow_ = -1;
    std::string statusLine_;
};

}  // namespace skyshift
