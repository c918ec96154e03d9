#include "resources/Translation.h"

#include "platform/FailureText.h"
#include "resources/AddressForms.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quarrow {
namespace {

// Whole messages as the engine and the command line compose them, in French.
TEST(Translated, PutsWholeMessagesIntoFrench) {
    const struct {
        std::string english;
        const char* french;
    } cases[] = {
        {"No such folder", "Dossier introuvable"},
        {FailureText(ECONNREFUSED, "//127.0.0.2/share/", 0), "127.0.0.2 a refusé la connexion"},
        // A text standing for a mark is itself translated when it is a message.
        {FailureText(ETIMEDOUT, "", 5), "Le serveur n'a pas répondu en 5 s"},
        {"cannot read /srv/a: b/c: Permission denied",
         "impossible de lire /srv/a: b/c : Permission refusée"},
        {"--version: No such folder", "--version : Dossier introuvable"},
        {"back-references such as \\1 are not supported in file-name patterns",
         "les références arrière comme \\1 ne sont pas prises en charge dans les modèles de noms "
         "de "
         "fichiers"},
        {"invalid pattern 'a(': missing ): a(", "modèle invalide « a( » : ) manquante : a("},
        {"invalid escape sequence: \\q (write \\\\ for a backslash)",
         "séquence d'échappement invalide : \\q (écrivez \\\\ pour une barre oblique inverse)"},
        {"unknown command 'lss' (see quarrow-cli --help)",
         "commande inconnue « lss » (voir quarrow-cli --help)"},
        // The way of placing the marks that translates a message wins over the longest text.
        {"x: the pattern is too large to match quickly: make it shorter or use smaller repeat "
         "counts",
         "x : le modèle est trop grand pour être comparé rapidement : raccourcissez-le ou réduisez "
         "les nombres de répétitions"},
        // Why a place is not live: the specific form before the bare one.
        {"the system allows too few watches (fs.inotify.max_user_watches is 8192)",
         "le système permet trop peu de surveillances (fs.inotify.max_user_watches vaut 8192)"},
        // No entry: shown as it is; marks take no empty text.
        {"something new happened", "something new happened"},
        {" refused the connection", " refused the connection"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Translated(c.english, UiLanguage::French), c.french) << c.english;
        EXPECT_EQ(Translated(c.english, UiLanguage::English), c.english);
    }
}

// Whatever makes a typed address unusable reads whole in French behind the address, as the
// command line says it: "ADDRESS : why", with no English left.
TEST(Translated, AddressProblemsReadWholeBehindTheirAddress) {
    for (const std::string& address : std::vector<std::string>{
             "//999.1.1.1/x", "//[::1]/x", "//?/C:/x", "//127.0.0.1:99999/x", "//a/b/../c",
             "//a/IPC$", "//a|b/x", "//" + std::string(300, 'a') + "/x"}) {
        const AddressCheck check = CheckNetworkPath(address);
        ASSERT_NE(check.problem, AddressProblem::None) << address;
        const std::string why = AddressProblemText(check);
        const std::string french = Translated(address + ": " + why, UiLanguage::French);
        EXPECT_TRUE(french.starts_with(address + " : ")) << french;
        EXPECT_EQ(french.find(why.substr(why.size() / 2)), std::string::npos) << french;
    }
}

// Every entry of the table is reached by its own English text, with the same marks in both
// languages, so no entry is hidden by an earlier one or loses a mark.
TEST(Translated, EveryFrenchEntryIsUsedAsWritten) {
    const MessageTable table = FrenchMessages();
    for (size_t i = 0; i + 1 < table.count; ++i) { // the last, "%1: %2", is in the cases above
        const MessageTranslation& entry = table.entries[i];
        std::string english = entry.english;
        std::string expected = entry.translation;
        for (char mark = '1'; mark <= '9'; ++mark) {
            const std::string from = std::string("%") + mark;
            const std::string to = std::string("<") + mark + ">";
            EXPECT_EQ(english.find(from) != std::string::npos,
                      expected.find(from) != std::string::npos)
                << english;
            for (std::string* text : {&english, &expected})
                for (size_t at; (at = text->find(from)) != std::string::npos;)
                    text->replace(at, 2, to);
        }
        EXPECT_EQ(Translated(english, UiLanguage::French), expected) << entry.english;
    }
}

// A path full of the separators the general forms look for stays cheap and comes out whole.
TEST(Translated, LongPathsStayWhole) {
    std::string path = "/";
    for (int i = 0; i < 300; ++i)
        path += "a: b/";
    const std::string french =
        Translated("cannot read " + path + ": Not a folder", UiLanguage::French);
    EXPECT_EQ(french, "impossible de lire " + path + " : Ce n'est pas un dossier");
}

} // namespace
} // namespace quarrow
