/*
 * Settles a question from an answer given beforehand, or hands it to inputLine() when there is
 * none. A given answer is echoed behind the prompt and its line ended, so the cursor moves on as
 * after Enter.
 */
#include "console/given_answers.h"

#include "console/console.h"
#include "console/input_line.h"

namespace kelvora {

std::optional<std::string> GivenAnswers::take(Question question) {
    if (!has(question))
        return std::nullopt;
    used_[index(question)] = true;
    // Returns a copy: the stored answer stays and serves the same question again.
    return answers_[index(question)];
}

std::string askQuestion(Console& console, Question question, std::string_view prompt,
                        bool withQuestionMark) {
    std::optional<std::string> given = console.answers().take(question);
    if (!given)
        return inputLine(console, prompt, withQuestionMark);
    console.writeBytes(prompt);
    if (withQuestionMark)
        console.writeBytes("? ");
    console.writeBytes(*given);
    console.writeLineEnd();
    return *std::move(given);
}

}  // namespace kelvora
