// Terminals the programs cannot draw on are refused at start, with the reason and a
// non-zero status, before any file is touched.
#include <gtest/gtest.h>

#include "faults_support.hpp"

namespace e2e::faults {
namespace {

struct RefusedCase {
    const char* name;
    const char* term;
    const char* reason;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedTerminal : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTerminal, EndsWithTheReasonBeforeTouchingAFile) {
    const RefusedCase& c = GetParam();
    for (const std::string& program : {kBaud, kIa5term}) {
        SCOPED_TRACE(program);
        TmuxSession s("TERM=" + std::string(c.term) + " " + shellQuote(program) +
                      "; echo \"uscita $?\"");
        ASSERT_TRUE(s.started()) << s.error();
        const auto ended = s.waitForText("uscita ");
        ASSERT_TRUE(ended) << s.capture().text();
        EXPECT_TRUE(ended->contains(c.reason)) << ended->text();
        EXPECT_TRUE(ended->contains("uscita 1")) << ended->text();
        EXPECT_TRUE(std::filesystem::is_empty(s.directory()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedTerminal,
    ::testing::Values(
        RefusedCase{"Dumb", "dumb", "il terminale non sa spostare il cursore: TERM=dumb"},
        RefusedCase{"Unknown", "nessuno-tale", "terminale sconosciuto: TERM=nessuno-tale"}),
    [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
}  // namespace e2e::faults
