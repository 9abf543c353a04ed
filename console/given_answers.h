#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kelvora {

class Console;

/// The two questions the program asks.
enum class Question { ListName, Listing };

/// Answers given before the run (on the command line) to the program's questions. A question
/// without one is asked as usual.
class GivenAnswers {
  public:
    void give(Question question, std::string answer) {
        answers_[index(question)] = std::move(answer);
    }
    bool has(Question question) const { return answers_[index(question)].has_value(); }
    /// The question has been answered from here at least once in this run.
    bool used(Question question) const { return used_[index(question)]; }

    /// The given answer, marked as used; nothing when there is none.
    std::optional<std::string> take(Question question);

  private:
    static std::size_t index(Question question) { return static_cast<std::size_t>(question); }

    std::array<std::optional<std::string>, 2> answers_;
    std::array<bool, 2> used_{};
};

/// Asks `question` at the cursor as inputLine() does. When the console holds a given answer for
/// it, shows the prompt and that answer as if it had been typed, reads no key, and returns it.
std::string askQuestion(Console& console, Question question, std::string_view prompt,
                        bool withQuestionMark);

}  // namespace kelvora
