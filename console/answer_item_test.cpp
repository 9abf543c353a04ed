/*
 * Checks readAnswerItem with two tables, one of answers that give an item and one of answers that
 * must be asked again.
 */
#include "console/answer_item.h"

#include <gtest/gtest.h>

namespace kelvora {

namespace {

TEST(AnswerItemTest, ReadsOneItem) {
    struct Case {
        const char* answer;
        const char* item;
    };
    // Only trailing spaces are cut from an unquoted item, so its trailing tab stays, while a
    // quoted item keeps its inner blanks and commas.
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"\"\"", ""},
        {"  \"\"  ", ""},
        {"dir", "dir"},
        {"DIR", "DIR"},
        {"  lists  ", "lists"},
        {"\t\n lists", "lists"},
        {"two words", "two words"},
        {"trailing tab\t", "trailing tab\t"},
        {"\" keeps, blanks \"", " keeps, blanks "},
        {"\"no closing quote, kept", "no closing quote, kept"},
        {"\"quoted\" \t\n", "quoted"},
        {"say \"hi\"", "say \"hi\""},
        {"caf\x82", "caf\x82"},
    };
    for (const Case& c : cases) {
        const auto item = readAnswerItem(c.answer);
        // Has to be an ASSERT, because the next line dereferences the item. The brackets make
        // blanks visible in a message.
        ASSERT_TRUE(item.has_value()) << '[' << c.answer << ']';
        EXPECT_EQ(*item, c.item) << '[' << c.answer << ']';
    }
}

TEST(AnswerItemTest, AnythingLeftAfterTheItemAsksAgain) {
    for (const char* answer :
         {"a,b", ",", "name,", "  ,x", "\"quoted\"x", "\"quoted\" x", "\"a\",\"b\"", "\"\"\""}) {
        EXPECT_FALSE(readAnswerItem(answer).has_value()) << '[' << answer << ']';
    }
}

}  // namespace

}  // namespace kelvora
