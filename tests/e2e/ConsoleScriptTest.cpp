// The console language itself: parsing, errors with line numbers, exit statuses.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app/console/Script.h"
#include "e2e/E2E.h"

namespace skyshift::console {
namespace {

// Only whether a command came back is compared here. Nothing is run, so the scenes, fields and
// objects named in the rows need not exist.
TEST(ConsoleScript, ParsesEveryCommandFormAndRejectsBadArguments) {
    struct Case {
        const char* line;
        bool ok;
    };
    // Some rows mark a limit: `clock +24` passes and `clock 24` does not, so the sign is required;
    // 30 February has the right shape but is no date; 5000000000 is past the largest 32-bit
    // integer, 2147483647.
    const Case cases[] = {
        {"wait 2.5", true},
        {"wait -1", false},
        {"wait", false},
        {"frames 10", true},
        {"frames x", false},
        {"until-scene GamePlay", true},
        {"until-scene GamePlay 12", true},
        {"tap PT07GamePlay.Pause", true},
        {"tap LevelController.LevelSelect 3", true},
        {"tap X.Y z", false},
        {"pointer down MyTouchPad", true},
        {"pointer sideways X", false},
        {"drag MyTouchPad 10 -5", true},
        {"drag MyTouchPad 10", false},
        {"touch", true},
        {"touch 100 200", true},
        {"touch 100", false},
        {"axis Horizontal -1", true},
        {"axis Horizontal", false},
        {"hold Fire1", true},
        {"release Fire1", true},
        {"press C", true},
        {"clock +24", true},
        {"clock -48", true},
        {"clock 24", false},
        {"clock set 2026-12-23T10:00:00", true},
        {"clock set 2026-02-30T10:00:00", false},
        {"pref set Coins int 500", true},
        {"pref set Coins int 5.5", false},
        {"pref set Volume float 0.5", true},
        {"pref set TimeString text 638 123", true},
        {"pref set Coins long 1", false},
        {"pref get Coins", true},
        {"prefs", true},
        {"prefs now", false},
        {"inspect Manager", true},
        {"set Timer.timeLeft 5", true},
        {"set Timer.timeLeft", false},
        {"load MainMenu", true},
        {"scene", true},
        {"quit", true},
        {"kill Enemy", true},
        {"kill Enemy 3", true},
        {"kill Enemy 0", false},
        {"hurt 100", true},
        {"hurt -5", false},
        {"goto Finish", true},
        {"state", true},
        {"dance", false},
        // Input at a screen point, as the window gives it.
        {"pointer down at 266 279", true},
        {"pointer up at 266.5 279 1", true},
        {"pointer down at 266", false},
        {"pointer down at 1 2 -1", false},
        {"drag at 10 20 -3 4", true},
        {"drag at 10 20 -3 4 1", true},
        {"drag at 10 20 -3", false},
        {"mouse 640 360 down", true},
        {"mouse 640 360", false},
        {"mouse 640 360 sideways", false},
        {"finger 10 20", true},
        {"finger up", true},
        {"finger 10", false},
        {"screen 1280 720", true},
        {"screen 0 720", false},
        {"screen 1280", false},
        // Input commands sharing a frame; nothing else may join them.
        {"axis Mouse X 0.5 ; hold Forward ; mouse 1 2 up", true},
        {"tap PT07GamePlay.Pause;release Fire1", true},
        {"hold Forward ; wait 1", false},
        {"hold Forward ;", false},
        {"hold Forward ; dance", false},
        // A key of the store a recording started from.
        {R"(store {"key":"Coins","int":500})", true},
        {R"(store {"key":"Volume","float":0.25})", true},
        {R"(store {"key":"Name","text":"a b"})", true},
        {R"(store {"key":"Coins","int":5000000000})", false},
        {R"(store {"key":"Coins"})", false},
        {R"(store {"key":"Coins","int":1,"text":"x"})", false},
        {"store Coins int 500", false},
        {"run scene=MainMenu store=listed", true},
    };
    for (const auto& c : cases) {
        std::string err;
        auto cmd = ParseLine(c.line, 7, &err);
        EXPECT_EQ(cmd.has_value(), c.ok) << c.line << ": " << err;
        // A refusal has to say why: no command with an empty message is what a blank line or a
        // comment gives.
        if (!c.ok) {
            EXPECT_FALSE(err.empty()) << c.line;
        }
    }
}

TEST(ConsoleScript, JsonInALineIsRefusedWhenNestedTooDeep) {
    const std::string deep = std::string(20000, '[') + std::string(20000, ']');
    std::string err;
    // The refusal must come back as the usage text in err, not as an exception or an exhausted
    // stack.
    EXPECT_FALSE(ParseLine("store {\"key\":\"K\",\"int\":" + deep + "}", 1, &err));
    EXPECT_NE(err.find("usage: store"), std::string::npos) << err;
    // `set` takes a JSON value; one nested too deep is taken as the words it is, and refused by
    // the field (text into a number).
    e2e::Run run;
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(run.Play("set Manager.enemyKilled " + deep + "\nscene\n"), 1);
    ASSERT_EQ(run.Events("error").size(), 1u);
    EXPECT_NE(
        run.Events("error")[0]["text"].get<std::string>().find("expected an integer, found text"),
        std::string::npos);
}

// ParseLine has three outcomes: a command, no command with a message, and no command with an empty
// message. The last means there is nothing to run, which a caller can tell from an error only by
// looking at err.
TEST(ConsoleScript, CommentsAndBlankLinesAreNotCommandsAndTextKeepsItsSpaces) {
    std::string err;
    EXPECT_FALSE(ParseLine("   # just a note", 1, &err));
    EXPECT_TRUE(err.empty());
    EXPECT_FALSE(ParseLine("", 2, &err));
    EXPECT_TRUE(err.empty());
    auto c = ParseLine("wait 1  # a second", 3, &err);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->args, std::vector<std::string>{"1"});
    // A text value is the rest of the line as one argument, so the two spaces inside it survive
    // where splitting at spaces would lose them.
    auto t = ParseLine("pref set Name text two  words", 4, &err);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->args.back(), "two  words");
}

TEST(ConsoleScript, AJoinedLineIsOneCommandWithTheOthersTogetherAndTextKeepsItsSemicolons) {
    std::string err;
    // The separator works with and without spaces round it, so this line has three commands: the
    // first is returned and the other two are in its `together` list, in the order written.
    auto c = ParseLine("axis Mouse X 0.5 ; hold Forward;pointer down at 10 20", 1, &err);
    ASSERT_TRUE(c) << err;
    EXPECT_EQ(c->name, "axis");
    EXPECT_EQ(c->args, (std::vector<std::string>{"Mouse X", "0.5"}));
    ASSERT_EQ(c->together.size(), 2u);
    EXPECT_EQ(c->together[0].name, "hold");
    EXPECT_EQ(c->together[1].args, (std::vector<std::string>{"down", "at", "10", "20"}));
    // `state` is a valid command when alone, so this refusal comes from the joining, and the
    // message has to name the command that does not fit.
    auto bad = ParseLine("hold Forward ; state", 2, &err);
    EXPECT_FALSE(bad);
    EXPECT_NE(err.find("\"state\" cannot share a frame"), std::string::npos) << err;
    auto text = ParseLine("pref set Name text a; b", 3, &err);
    ASSERT_TRUE(text) << err;
    EXPECT_EQ(text->args.back(), "a; b");
    EXPECT_TRUE(text->together.empty());
}

// docs/console.md's command table lists every form of every command, in the table's order, and
// its paragraph on shared lines names exactly the input commands.
TEST(ConsoleScript, TheDocumentedCommandsAreTheCommandTable) {
    std::ifstream in(std::string(SKYSHIFT_SOURCE_DIR) + "/docs/console.md");
    ASSERT_TRUE(in) << "docs/console.md";
    // The map below sorts by name, so the document's order has to be kept separately for the
    // comparison at the end.
    std::vector<std::string> order;                         // commands by first appearance
    std::map<std::string, std::vector<std::string>> forms;  // what follows each command's name
    std::set<std::string> documentedInput;
    std::string line;
    bool inTable = false, inCommands = false, inInputParagraph = false;
    // Collects what stands between pairs of backticks; an unpaired one ends the search. Inside a
    // span each "\|" becomes a plain "|", so `up \| down` is read as `up | down`.
    auto spans = [](const std::string& text) {
        std::vector<std::string> out;
        for (auto open = text.find('`'); open != std::string::npos; open = text.find('`', open)) {
            const auto close = text.find('`', open + 1);
            if (close == std::string::npos) break;
            std::string span = text.substr(open + 1, close - open - 1);
            for (auto esc = span.find("\\|"); esc != std::string::npos; esc = span.find("\\|"))
                span.erase(esc, 1);
            out.push_back(span);
            open = close + 1;
        }
        return out;
    };
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) inCommands = line == "## Commands";
        if (!inCommands) continue;
        if (line.rfind("| Command |", 0) == 0) inTable = true;
        // A row counts only if its first cell opens with a backtick. The header starts with a bar
        // but lacks the backtick, so it adds no form and does not end the table either.
        if (inTable && line.rfind("| `", 0) == 0) {
            // The first column ends at the first "|" that is not written "\|".
            std::size_t end = 1;
            // The search starts at index 2, past the bar that opens the row, and goes on while the
            // bar found has a backslash before it. With no closing bar, end is npos and the whole
            // line is taken.
            while ((end = line.find('|', end + 1)) != std::string::npos && line[end - 1] == '\\') {
            }
            for (const auto& form : spans(line.substr(0, end))) {
                const auto space = form.find(' ');
                // The name runs up to the first space and the rest is the form: `clock set T` is
                // filed under clock as `set T`, and a bare name is filed as an empty string.
                const std::string name = form.substr(0, space);
                if (!forms.count(name)) order.push_back(name);
                forms[name].push_back(space == std::string::npos ? "" : form.substr(space + 1));
            }
        } else if (inTable && line.rfind("|", 0) != 0) {
            inTable = false;
        }
        if (line.rfind("Input commands (", 0) == 0) inInputParagraph = true;
        if (inInputParagraph) {
            // The list may run over several lines: with no ")" on this one, substr takes the whole
            // line and the next line is read too.
            const auto stop = line.find(')');
            for (const auto& name : spans(line.substr(0, stop))) documentedInput.insert(name);
            if (stop != std::string::npos) inInputParagraph = false;
        }
    }
    std::vector<std::string> names;
    std::set<std::string> input;
    for (const auto& info : Commands()) {
        names.push_back(info.name);
        if (info.input) input.insert(info.name);
        std::vector<std::string> usage;
        const std::string u = info.usage;
        // Splits the usage at each " | ": for "up | X Y" the bar is at 2, giving "up", then from
        // moves to 5, giving "X Y". An empty usage gives one empty string, the same as a bare name
        // in the document.
        for (std::size_t from = 0;;) {
            const auto bar = u.find(" | ", from);
            usage.push_back(
                u.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
            if (bar == std::string::npos) break;
            from = bar + 3;
        }
        // A command the document lacks gets an empty list from operator[], which cannot equal
        // usage, since that holds at least one string.
        EXPECT_EQ(forms[info.name], usage) << "the forms of " << info.name;
        EXPECT_EQ(IsFrameInput(info.name), info.input) << info.name;
    }
    // The loop above goes only over the command table, so a command that is only in the document
    // is caught here.
    EXPECT_EQ(order, names);
    EXPECT_EQ(documentedInput, input);
}

}  // namespace
}  // namespace skyshift::console
