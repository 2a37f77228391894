// The real-number validator: the lone letter e is refused, everything else is
// judged as QDoubleValidator judges it.

#include <gtest/gtest.h>

#include "ui/widgets/double_validator.h"

namespace {

TEST(DoubleValidator, RefusesTheLoneExponentLetter) {
    doubleValidator validator(-10.0, 2000.0, 2, nullptr);
    QDoubleValidator plain(-10.0, 2000.0, 2, nullptr);
    for (const char* text : {"e", "E", "1e3", "1e", "-5.25", "2.345", "", "-", "abc", "3000", "1E2"}) {
        SCOPED_TRACE(text);
        QString ours = text, theirs = text;
        int pos = 0, plain_pos = 0;
        const auto expected = QString(text).compare("e", Qt::CaseInsensitive) == 0
                                  ? QValidator::Invalid
                                  : plain.validate(theirs, plain_pos);
        EXPECT_EQ(validator.validate(ours, pos), expected);
    }
}

}  // namespace
