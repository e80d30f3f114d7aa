// Program Manager group texts: the group names of a "GROUPS" answer, which item lines an icon
// matches, the commands that delete them, and the marks that keep them from matching again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "engine/progman.h"
#include "progman_sandbox.h"

using progmantest::Icon;

namespace {
// Stands for a shell that takes every command: each is appended to the vector given as context,
// and success is reported.
bool Record(const char *command, void *context) {
    static_cast<std::vector<std::string> *>(context)->push_back(command);
    return true;
}

// A shell that no longer knows the group named refused: it records every command and refuses to
// show that group.
struct RefusingShell {
    std::string refused;  // the ShowGroup argument prefix refused, e.g. "ShowGroup(Acme Tools,"
    std::vector<std::string> sent;
};
// Every command is recorded, but failure is reported for one that contains the refused text.
bool RecordRefusing(const char *command, void *context) {
    RefusingShell *shell = static_cast<RefusingShell *>(context);
    shell->sent.push_back(command);
    return std::string(command).find(shell->refused) == std::string::npos;
}

// The group text is changed in place through data(), so marked lines stay marked for the next call
// on the same string.
std::vector<std::string> Remove(std::string *groupText, const IconItem &icon) {
    std::vector<std::string> sent;
    RemoveIconFromGroup(groupText->data(), icon, Record, &sent);
    return sent;
}

// Ends each command with "|", keeping the order sent; no commands gives "".
std::string Join(const std::vector<std::string> &texts) {
    std::string all;
    for (const std::string &text : texts) all += text + "|";
    return all;
}

// The first line describes the group; each line after it is an item, with a quoted name and a
// quoted command line first.
const std::string kTools =
    "\"Acme Tools\",\"ACME.GRP\",3,0,0,0,0\r\n"
    "\"Acme Editor\",\"C:\\ACME\\EDIT.EXE\",\"\",C:\\ACME\\EDIT.EXE,0,0,0\r\n"
    "\"Acme Viewer\",\"C:\\ACME\\VIEW.EXE /r\",\"\",C:\\ACME\\VIEW.EXE,0,0,0\r\n"
    "\"Read Me\",\"NOTEPAD.EXE C:\\ACME\\README.TXT\",\"\",NOTEPAD.EXE,0,0,0\r\n";
}  // namespace

// NextGroupName returns the next name and moves position past it and the line breaks that follow.
TEST(ProgramManagerText, GroupNames) {
    struct Case {
        const char *context;
        std::string groups;
        std::vector<std::string> names;
    } cases[] = {
        {"CR LF between names", "Main\r\nAccessories\r\nStartUp\r\n", {"Main", "Accessories", "StartUp"}},
        {"last name without a line break", "Main\r\nGames", {"Main", "Games"}},
        {"several breaks in a row", "Main\r\n\r\n\r\nGames\r\n", {"Main", "Games"}},
        {"lone CR", "Main\rGames", {"Main", "Games"}},
        {"empty", "", {}},
        {"names with blanks", "Acme Tools\r\nMy Group\r\n", {"Acme Tools", "My Group"}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> names;
        size_t position = 0;
        // The guard bounds the loop if position ever stops advancing.
        for (int guard = 0; position < c.groups.size() && guard < 100; guard++)
            names.push_back(std::string(NextGroupName(c.groups, &position)));
        EXPECT_EQ(names, c.names) << c.context;
        // Position ends at the text's end, trailing breaks included.
        EXPECT_EQ(position, c.groups.size()) << c.context;
    }
}

// An icon matches an item of its own group, named in any case, by the whole command line or by the
// item name. The group is shown minimised, then restored, before DeleteItem. The group line is
// never an item, and a command line with arguments must match with them.
TEST(ProgramManagerText, WhichItemsMatch) {
    struct Case {
        const char *context;
        IconItem icon;
        std::string sent;
    } cases[] = {
        {"same command line, any case", Icon("acme tools", "Other", "c:\\acme\\edit.exe"),
         "[ShowGroup(Acme Tools,2)]|[ShowGroup(Acme Tools,1)]|[DeleteItem(Acme Editor)]|"},
        {"same command line in a group the log does not name", Icon("Other", "Other", "C:\\ACME\\EDIT.EXE"), ""},
        {"group and name with another command line", Icon("ACME TOOLS", "acme viewer", "C:\\OLD\\VIEW.EXE"),
         "[ShowGroup(Acme Tools,2)]|[ShowGroup(Acme Tools,1)]|[DeleteItem(Acme Viewer)]|"},
        {"name in another group", Icon("Accessories", "Acme Viewer", "C:\\OLD\\VIEW.EXE"), ""},
        {"command with arguments must match whole", Icon("Acme Tools", "x", "C:\\ACME\\VIEW.EXE"), ""},
        {"the group line itself is no item", Icon("Acme Tools", "Acme Tools", "ACME.GRP"), ""},
        {"nothing in common", Icon("Games", "Solitaire", "SOL.EXE"), ""},
    };
    for (const Case &c : cases) {
        std::string text = kTools;
        EXPECT_EQ(Join(Remove(&text, c.icon)), c.sent) << c.context;
        // Other items remain, so no DeleteGroup is sent and the group line keeps its quote.
        EXPECT_EQ(text[0], '"') << c.context << ": the group keeps items";
    }
}

// A matched line is marked by replacing its opening quote with '*'.
TEST(ProgramManagerText, RemovedLinesAndGroupsNeverMatchAgain) {
    std::string text = kTools;
    IconItem editor = Icon("Acme Tools", "Acme Editor", "C:\\ACME\\EDIT.EXE");
    EXPECT_EQ(Remove(&text, editor).size(), 3u);
    EXPECT_NE(text.find("*Acme Editor\""), std::string::npos) << text;
    EXPECT_EQ(Join(Remove(&text, editor)), "") << "a second record finds nothing";

    // Viewer matches by name with an empty command, leaving Read Me.
    EXPECT_EQ(Remove(&text, Icon("Acme Tools", "Acme Viewer", "")).size(), 3u);
    // Read Me matches by its command line and is the last item, so DeleteGroup follows.
    EXPECT_EQ(Join(Remove(&text, Icon("Acme Tools", "x", "NOTEPAD.EXE C:\\ACME\\README.TXT"))),
              "[ShowGroup(Acme Tools,2)]|[ShowGroup(Acme Tools,1)]|[DeleteItem(Read Me)]|[DeleteGroup(Acme Tools)]|")
        << "the last item takes the group with it";
    EXPECT_EQ(text[0], '*') << text;
    std::string before = text;
    // With the group line marked, the text is neither searched nor changed.
    EXPECT_EQ(Join(Remove(&text, editor)), "") << "a removed group is not searched";
    EXPECT_EQ(text, before);
}

// A group named StartUp, in any case, is sent no DeleteGroup even when emptied, yet its line is
// still marked.
TEST(ProgramManagerText, StartupGroupStays) {
    const char *names[] = {"StartUp", "STARTUP", "startup"};
    for (const char *name : names) {
        std::string text = std::string("\"") + name + "\",\"\",1\r\n\"Acme Agent\",\"C:\\ACME\\AGENT.EXE\",\"\"\r\n";
        EXPECT_EQ(Join(Remove(&text, Icon(name, "Acme Agent", ""))),
                  std::string("[ShowGroup(") + name + ",2)]|[ShowGroup(" + name + ",1)]|[DeleteItem(Acme Agent)]|")
            << name;
        EXPECT_EQ(text[0], '*') << name << ": later icons pass over it all the same";
    }
}

// Text that is not a quoted group line followed by quoted item lines sends nothing and stays
// unchanged. An item without a command line matches by name, a last line may end at CR alone, and
// names with parentheses or commas are sent in quotes.
TEST(ProgramManagerText, UnusualTexts) {
    struct Case {
        const char *context;
        std::string text;
        IconItem icon;
        std::string sent;
        std::string after;  // the group text afterwards
    } cases[] = {
        {"one line only", "\"Acme\",\"\",0\r\n", Icon("Acme", "Acme", ""), "", "\"Acme\",\"\",0\r\n"},
        {"no line break at all", "\"Acme\"", Icon("Acme", "Acme", ""), "", "\"Acme\""},
        {"no closing quote on the group line", "\"Acme\r\n\"Item\",\"X.EXE\"\r\n", Icon("Acme", "Item", "X.EXE"),
         "", "\"Acme\r\n\"Item\",\"X.EXE\"\r\n"},
        {"not a group description", "Acme\r\n\"Item\",\"X.EXE\"\r\n", Icon("Acme", "Item", "X.EXE"), "",
         "Acme\r\n\"Item\",\"X.EXE\"\r\n"},
        {"an item line without its closing quote", "\"G\"\r\n\"Item\r\n\"Other\",\"O.EXE\"\r\n", Icon("G", "Item", ""),
         "", "\"G\"\r\n\"Item\r\n\"Other\",\"O.EXE\"\r\n"},
        {"an item without a command line matches by name", "\"G\"\r\n\"Item\"\r\n", Icon("G", "Item", ""),
         "[ShowGroup(G,2)]|[ShowGroup(G,1)]|[DeleteItem(Item)]|[DeleteGroup(G)]|", "*G\"\r\n*Item\"\r\n"},
        {"an empty command line matches no empty command", "\"G\"\r\n\"Item\",\"\"\r\n", Icon("H", "Other", ""), "",
         "\"G\"\r\n\"Item\",\"\"\r\n"},
        {"last line ends at CR without LF", "\"G\"\r\n\"Item\",\"I.EXE\"\r", Icon("G", "x", "I.EXE"),
         "[ShowGroup(G,2)]|[ShowGroup(G,1)]|[DeleteItem(Item)]|[DeleteGroup(G)]|", "*G\"\r\n*Item\",\"I.EXE\"\r"},
        {"a group line ending at CR alone", "\"G\"\r", Icon("G", "G", ""), "", "\"G\"\r"},
        {"names with command characters are quoted", "\"Tools (old)\"\r\n\"Read me, first\",\"R.EXE\"\r\n",
         Icon("Tools (old)", "x", "R.EXE"),
         "[ShowGroup(\"Tools (old)\",2)]|[ShowGroup(\"Tools (old)\",1)]|[DeleteItem(\"Read me, first\")]|"
         "[DeleteGroup(\"Tools (old)\")]|",
         "*Tools (old)\"\r\n*Read me, first\",\"R.EXE\"\r\n"},
    };
    for (const Case &c : cases) {
        std::string text = c.text;
        EXPECT_EQ(Join(Remove(&text, c.icon)), c.sent) << c.context;
        EXPECT_EQ(text, c.after) << c.context;
    }
}

TEST(ProgramManagerText, LongNames) {
    // Names and command lines beyond the record's 256 characters: compared whole, never cut.
    std::string longName(600, 'n');
    std::string text = "\"G\"\r\n\"" + longName + "\",\"" + std::string(700, 'c') + "\"\r\n\"Keep\",\"K.EXE\"\r\n";
    // The record holds only the first 255 characters of the 600-character name and the
    // 700-character command, and neither matches the whole text in the line.
    IconItem icon = Icon("G", std::string(255, 'n').c_str(), std::string(255, 'c').c_str());
    EXPECT_EQ(Join(Remove(&text, icon)), "") << "a cut record name matches no longer name";

    // A name too long for a command is not sent at all: a cut command could name another item.
    std::string huge(1100, 'h');
    text = "\"G\"\r\n\"" + huge + "\",\"H.EXE\"\r\n\"Keep\",\"K.EXE\"\r\n";
    // The item matches by H.EXE, but its 1100-character name is put in no DeleteItem. No
    // DeleteGroup is sent while Keep remains.
    EXPECT_EQ(Join(Remove(&text, Icon("G", "x", "H.EXE"))), "");
    // Index 5 is the item line's opening quote, just after "\"G\"\r\n".
    EXPECT_EQ(text[5], '*') << "the line is marked all the same";
}

// DeleteItem acts on whichever group the shell shows: a group it would not show gets no DeleteItem
// and no DeleteGroup, and its line stays for a later record.
TEST(ProgramManagerText, NothingDeletedInAGroupNotShown) {
    // Both ShowGroup commands are sent whichever one is refused. DeleteItem and DeleteGroup follow
    // only when both succeed, and only then are the lines marked. A refusal for another group
    // changes nothing.
    const struct Case {
        const char *context;
        const char *refused;
        std::string sent;
        bool lineMarked;
    } cases[] = {
        {"minimise refused", "ShowGroup(G,2)", "[ShowGroup(G,2)]|[ShowGroup(G,1)]|", false},
        {"restore refused", "ShowGroup(G,1)", "[ShowGroup(G,2)]|[ShowGroup(G,1)]|", false},
        {"another group refused", "ShowGroup(H,", "[ShowGroup(G,2)]|[ShowGroup(G,1)]|[DeleteItem(Item)]|[DeleteGroup(G)]|",
         true},
    };
    for (const Case &c : cases) {
        std::string text = "\"G\"\r\n\"Item\",\"I.EXE\"\r\n";
        RefusingShell shell{c.refused, {}};
        RemoveIconFromGroup(text.data(), Icon("G", "Item", "I.EXE"), RecordRefusing, &shell);
        EXPECT_EQ(Join(shell.sent), c.sent) << c.context;
        // Index 5 is the item line's opening quote, and index 0 is the group line's.
        EXPECT_EQ(text[5] == '*', c.lineMarked) << c.context << ": " << text;
        EXPECT_EQ(text[0] == '*', c.lineMarked) << c.context << ": " << text;
    }

    // Shown at a later record, the item and then its group go.
    std::string text = "\"G\"\r\n\"Item\",\"I.EXE\"\r\n";
    RefusingShell shell{"ShowGroup(G,1)", {}};
    // The restore is refused, so both lines keep their quotes for the next call.
    RemoveIconFromGroup(text.data(), Icon("G", "Item", "I.EXE"), RecordRefusing, &shell);
    // The same text, now given to a shell that takes every command, loses the item and then the
    // group.
    EXPECT_EQ(Join(Remove(&text, Icon("G", "Item", "I.EXE"))),
              "[ShowGroup(G,2)]|[ShowGroup(G,1)]|[DeleteItem(Item)]|[DeleteGroup(G)]|");
}
