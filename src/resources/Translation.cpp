#include "resources/Translation.h"

#include <cctype>
#include <optional>
#include <vector>

namespace quarrow {
namespace {

// A message may hold a message (a reason within a reason); deeper than this nothing is looked up.
constexpr int DeepestMessage = 4;
// Ways of placing the marks tried for one entry, and texts looked up for one message: a long
// path full of ": " stays cheap.
constexpr size_t MostPlacements = 64;
constexpr int MostLookups = 2048;

// An entry's English text split at its marks: literals[0], marks[0], literals[1], ...,
// marks[n-1], literals[n].
struct Form {
    std::vector<std::string_view> literals;
    std::vector<int> marks; // 1 to 9
    // Only marks and punctuation ("%1: %2"): it says nothing of its own, so it applies to a
    // whole message alone, where one of its texts is a message; "/srv/a: b" is a path and
    // stays as it is.
    bool general = true;
};

Form Split(std::string_view text) {
    Form form;
    size_t start = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') {
            form.literals.push_back(text.substr(start, i - start));
            form.marks.push_back(text[i + 1] - '0');
            start = i + 2;
            ++i;
        }
    form.literals.push_back(text.substr(start));
    for (const std::string_view literal : form.literals)
        for (const char c : literal)
            if (std::isalpha(static_cast<unsigned char>(c)))
                form.general = false;
    return form;
}

struct Table {
    MessageTable messages;
    std::vector<Form> forms; // one per entry
};

const Table& TableOf(UiLanguage language) {
    static const Table french = [] {
        Table table{FrenchMessages(), {}};
        for (size_t i = 0; i < table.messages.count; ++i)
            table.forms.push_back(Split(table.messages.entries[i].english));
        return table;
    }();
    (void)language; // French is the only language with a table
    return french;
}

using Texts = std::vector<std::string_view>;

// Every way the marks from mark on take the text of message from position on, longer texts
// for the earlier marks first; each way lists the texts in the order of the marks.
void Placements(const Form& form, std::string_view message, size_t mark, size_t position,
                Texts& taken, std::vector<Texts>& found) {
    if (found.size() >= MostPlacements)
        return;
    if (mark + 1 == form.marks.size()) {
        const std::string_view last = form.literals.back();
        if (message.size() <= position + last.size() || !message.ends_with(last))
            return;
        taken.push_back(message.substr(position, message.size() - last.size() - position));
        found.push_back(taken);
        taken.pop_back();
        return;
    }
    const std::string_view next = form.literals[mark + 1];
    for (size_t at = message.rfind(next); at != std::string_view::npos && at > position;
         at = message.rfind(next, at - 1)) {
        taken.push_back(message.substr(position, at - position));
        Placements(form, message, mark + 1, at + next.size(), taken, found);
        taken.pop_back();
    }
}

std::optional<std::string> Lookup(const Table& table, std::string_view message, int depth,
                                  int& budget);

// translation with each mark replaced by its text.
std::string Filled(std::string_view translation, const Form& form,
                   const std::vector<std::string>& texts) {
    std::string result;
    for (size_t i = 0; i < translation.size(); ++i) {
        if (translation[i] == '%' && i + 1 < translation.size() && translation[i + 1] >= '1' &&
            translation[i + 1] <= '9') {
            const int mark = translation[i + 1] - '0';
            for (size_t k = 0; k < form.marks.size(); ++k)
                if (form.marks[k] == mark)
                    result += texts[k];
            ++i;
        } else {
            result += translation[i];
        }
    }
    return result;
}

std::optional<std::string> Lookup(const Table& table, std::string_view message, int depth,
                                  int& budget) {
    if (depth > DeepestMessage || --budget < 0)
        return std::nullopt;
    for (size_t i = 0; i < table.messages.count; ++i) {
        const MessageTranslation& entry = table.messages.entries[i];
        const Form& form = table.forms[i];
        if (form.general && depth > 0)
            continue;
        if (form.marks.empty()) {
            if (message == form.literals[0])
                return std::string(entry.translation);
            continue;
        }
        if (!message.starts_with(form.literals[0]))
            continue;
        Texts taken;
        std::vector<Texts> found;
        Placements(form, message, 0, form.literals[0].size(), taken, found);
        if (found.empty())
            continue;
        std::vector<std::string> best;
        int bestTranslated = -1;
        for (const Texts& texts : found) {
            std::vector<std::string> shown;
            int translated = 0;
            for (const std::string_view text : texts) {
                if (auto inner = Lookup(table, text, depth + 1, budget)) {
                    shown.push_back(std::move(*inner));
                    ++translated;
                } else {
                    shown.emplace_back(text);
                }
            }
            if (translated > bestTranslated) {
                bestTranslated = translated;
                best = std::move(shown);
            }
        }
        if (form.general && bestTranslated == 0)
            continue;
        return Filled(entry.translation, form, best);
    }
    return std::nullopt;
}

} // namespace

std::string Translated(std::string_view message, UiLanguage language) {
    if (language == UiLanguage::English || message.empty())
        return std::string(message);
    int budget = MostLookups;
    return Lookup(TableOf(language), message, 0, budget).value_or(std::string(message));
}

std::string Translated(std::string_view message) {
    return Translated(message, CurrentUiLanguage());
}

} // namespace quarrow
