#pragma once

// Switches the process to a locale whose dates, decimal separator and letter case differ from
// the "C" locale's, as the desktop program does when it takes the locale from the environment.
// When the machine has no such locale installed, one is compiled with localedef into a private
// folder (LOCPATH); only if that fails too does it fall back to C.UTF-8.

#include "support/TempTree.h"

#include <clocale>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace quarrow::test {

class ScopedForeignLocale {
public:
    ScopedForeignLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
        for (const char* candidate : {"de_DE.ISO-8859-1", "de_DE.UTF-8", "fr_FR.UTF-8"})
            if (std::setlocale(LC_ALL, candidate) != nullptr) {
                name_ = candidate;
                return;
            }
        if (CompilePrivateLocale() && std::setlocale(LC_ALL, "de_DE.ISO-8859-1") != nullptr) {
            name_ = "de_DE.ISO-8859-1";
            return;
        }
        if (std::setlocale(LC_ALL, "C.UTF-8") != nullptr)
            name_ = "C.UTF-8";
    }
    ~ScopedForeignLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    ScopedForeignLocale(const ScopedForeignLocale&) = delete;
    ScopedForeignLocale& operator=(const ScopedForeignLocale&) = delete;

    // The locale in force, empty when none could be set.
    [[nodiscard]] const std::string& Name() const { return name_; }

private:
    static bool CompilePrivateLocale() {
        static TempTree folder; // kept for the process: setlocale may read it again
        static const bool compiled = [] {
            const std::string target = folder.Path("de_DE.ISO-8859-1");
            const pid_t child = ::fork();
            if (child == 0) {
                ::execlp("localedef", "localedef", "-i", "de_DE", "-f", "ISO-8859-1",
                         target.c_str(), static_cast<char*>(nullptr));
                ::_exit(127);
            }
            int status = 0;
            if (child < 0 || ::waitpid(child, &status, 0) != child)
                return false;
            // localedef warns (status 1) about harmless details and still writes the locale.
            if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
                return false;
            ::setenv("LOCPATH", folder.Root().c_str(), 1);
            return true;
        }();
        return compiled;
    }

    std::string previous_;
    std::string name_;
};

} // namespace quarrow::test
