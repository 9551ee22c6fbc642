/*
 * Checks that MD5 returns the digest as upper-case hexadecimal and that it digests a converted
 * text: a character outside ASCII counts as one question mark. Known text and digest pairs run as
 * one parameterised test, and a second test compares texts with each other.
 */
#include "ov_api/uCryptService.h"

#include <gtest/gtest.h>

#include <string>

using core::TCryptService;

namespace {

struct Md5Case {
    const char* text;
    const char* digest;
};

class Md5Test : public ::testing::TestWithParam<Md5Case> {};

TEST_P(Md5Test, DigestIsUpperCaseHex) { EXPECT_EQ(TCryptService::MD5(GetParam().text), GetParam().digest); }

INSTANTIATE_TEST_SUITE_P(Known, Md5Test,
                         ::testing::Values(Md5Case{"", "D41D8CD98F00B204E9800998ECF8427E"},
                                           Md5Case{"abc", "900150983CD24FB0D6963F7D28E17F72"},
                                           Md5Case{"?", "D1457B72C3FB323A2671125AEF3EAB5D"},
                                           // Each character outside ASCII is one "?", whatever its UTF-8 length.
                                           Md5Case{"ç", "D1457B72C3FB323A2671125AEF3EAB5D"},
                                           Md5Case{"€", "D1457B72C3FB323A2671125AEF3EAB5D"},
                                           Md5Case{"\xF0\x9F\x98\x80", "D1457B72C3FB323A2671125AEF3EAB5D"},
                                           Md5Case{"ação", "B4A84869C331443BCBBB49FF63DCA3AA"},
                                           Md5Case{"a??o", "B4A84869C331443BCBBB49FF63DCA3AA"}));

TEST(Md5, AccentedAndQuestionMarkTextsShareTheirDigest) {
    EXPECT_EQ(TCryptService::MD5("JOÃO DA SILVA; 000000000000012500"),
              TCryptService::MD5("JO?O DA SILVA; 000000000000012500"));
    // The accent is not simply dropped: JOÃO is digested as JO?O, so it differs from JOAO, while
    // another accented letter in the same place would give the same digest.
    EXPECT_NE(TCryptService::MD5("JOÃO"), TCryptService::MD5("JOAO"));
}

}  // namespace
