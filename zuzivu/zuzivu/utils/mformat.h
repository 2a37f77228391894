#pragma once
// Messages with numbered placeholders.
//
// A pattern holds placeholders "{0}", "{1}", ... and single-quote quoting:
// two quotes give one quote, and a quoted run is taken literally, braces
// included. Arguments are bound one after another; each binds to every
// placeholder carrying the next index:
//
//   _mformat("Can''t open file ''{0}''") % name).str()   // Can't open file 'x'
//   (_mformat("{1} before {0}") % "dusk" % "dawn").str()  // dawn before dusk
//
// Arguments render with the ordinary stream insertion in the classic locale
// and default formatting (floats with 6 significant digits). Unbound
// placeholders keep their written form. A malformed pattern throws
// _brxerror_runtime "Template error: ..." from the constructor.

#include <cstdint>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace vov::utils {

namespace mformat {
// Raises the formatter's error: "Template error: " + reason.
[[noreturn]] void throw_error(const std::string& reason);
}  // namespace mformat

template <class Ch>
class _basic_mformat {
public:
    using string_type = std::basic_string<Ch>;

    explicit _basic_mformat(const string_type& pattern) { _parse(pattern); }
    explicit _basic_mformat(const Ch* pattern) : _basic_mformat(string_type(pattern)) {}

    // Binds the argument in place to the placeholders of the next index.
    template <class T>
    _basic_mformat& operator%=(T arg) {
        std::basic_ostringstream<Ch> out;
        out.imbue(std::locale::classic());
        out << arg;
        bind(out.str());
        return *this;
    }

    // A copy with the argument bound; this object is unchanged.
    template <class T>
    _basic_mformat operator%(T arg) const {
        _basic_mformat copy(*this);
        copy %= arg;
        return copy;
    }

    // The message as bound so far.
    string_type str() const {
        string_type result = pieces_.front();
        for (std::size_t k = 0; k < texts_.size(); ++k) {
            result += texts_[k];
            result += pieces_[k + 1];
        }
        return result;
    }

private:
    void bind(const string_type& text) {
        for (std::size_t k = 0; k < indices_.size(); ++k)
            if (indices_[k] == counter_) texts_[k] = text;
        ++counter_;
    }

    void _parse(const string_type& pattern);

    std::vector<string_type> pieces_;
    std::vector<std::uint64_t> indices_;
    std::vector<string_type> texts_;
    std::uint64_t counter_ = 0;
};

template <class Ch>
void _basic_mformat<Ch>::_parse(const string_type& pattern) {
    enum class State { plain, after_quote, in_quotes, in_braces };
    constexpr Ch quote = Ch(0x27), open = Ch(0x7B), close = Ch(0x7D);

    State state = State::plain;
    string_type current, quoted;
    std::uint64_t digits_value = 0;
    bool have_digits = false;

    std::size_t pos = 0;
    while (pos < pattern.size()) {
        const Ch c = pattern[pos];
        switch (state) {
            case State::plain:
                if (c == quote) {
                    state = State::after_quote;
                } else if (c == open) {
                    pieces_.push_back(current);
                    current.assign(1, c);
                    digits_value = 0;
                    have_digits = false;
                    state = State::in_braces;
                } else {
                    current += c;
                }
                break;
            case State::after_quote:
                if (c == quote) {
                    current += quote;
                    state = State::plain;
                } else {
                    quoted.clear();
                    state = State::in_quotes;
                    continue;  // re-examine this character inside the quotes
                }
                break;
            case State::in_quotes:
                if (c == quote) {
                    current += quoted;
                    state = State::plain;
                } else {
                    quoted += c;
                }
                break;
            case State::in_braces:
                if (c >= Ch(0x30) && c <= Ch(0x39)) {
                    const std::uint64_t digit = std::uint64_t(c - Ch(0x30));
                    if (digits_value > (UINT64_MAX - digit) / 10)
                        mformat::throw_error("illegal argument index at " + std::to_string(pos));
                    digits_value = digits_value * 10 + digit;
                    have_digits = true;
                    current += c;
                } else if (c == close) {
                    if (!have_digits)
                        mformat::throw_error("empty argument at " + std::to_string(pos));
                    current += c;
                    indices_.push_back(digits_value);
                    texts_.push_back(current);
                    current.clear();
                    state = State::plain;
                } else {
                    mformat::throw_error("illegal argument index at " + std::to_string(pos));
                }
                break;
        }
        ++pos;
    }
    switch (state) {
        case State::plain: break;
        case State::after_quote: current += quote; break;
        case State::in_quotes: current += quoted; break;
        case State::in_braces: mformat::throw_error("unfinished argument index");
    }
    pieces_.push_back(current);
}

using _mformat = _basic_mformat<char>;
using _wmformat = _basic_mformat<wchar_t>;

}  // namespace vov::utils
