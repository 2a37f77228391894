#pragma once
// The library's exception family.
//
// Every failure of the library is one of six classes rooted in _brxerror. An
// error carries three texts: what (the message), why (a hint for the user,
// possibly empty) and where (the throwing source file and line, "file, line").
//
//   _brxerror
//   ├── _brxerror_logic            programming errors, failed assertions
//   ├── _brxerror_runtime          bad data, I/O, missing parameters
//   │   └── _brxerror_bad_argument a value that cannot be converted or is out of range
//   ├── _brxerror_not_implemented  a feature or variant that does not exist
//   └── _brxerror_cancelled        the user stopped a long operation (brxcancel only)

#include <exception>
#include <string>

namespace vov {

// The hint of an error without one: the empty text.
extern const char* const G_CANT_EXPLAIN;

class _brxerror : public std::exception {
public:
    _brxerror(const std::string& what, const std::string& why, const std::string& file, int line);
    ~_brxerror() override;

    const char* what() const noexcept override;
    // The hint; never null, the empty text when there is none.
    virtual const char* why() const noexcept;
    // "file, line" of the throw site.
    virtual const char* where() const noexcept;

private:
    std::string what_;
    std::string where_;
    std::string why_;
};

#define VOV_DECLARE_BRXERROR(name, base)                                                   \
    class name : public base {                                                             \
    public:                                                                                \
        name(const std::string& what, const std::string& why, const std::string& file,    \
             int line)                                                                     \
            : base(what, why, file, line) {}                                               \
        ~name() override;                                                                  \
    };

VOV_DECLARE_BRXERROR(_brxerror_logic, _brxerror)
VOV_DECLARE_BRXERROR(_brxerror_runtime, _brxerror)
VOV_DECLARE_BRXERROR(_brxerror_bad_argument, _brxerror_runtime)
VOV_DECLARE_BRXERROR(_brxerror_not_implemented, _brxerror)
VOV_DECLARE_BRXERROR(_brxerror_cancelled, _brxerror)

#undef VOV_DECLARE_BRXERROR

// Raises the cancellation: _brxerror_cancelled "Cancelled by user".
[[noreturn]] void brxcancel();

// Marks a feature that does not exist: _brxerror_not_implemented with the
// message, or a default text when the message is empty.
[[noreturn]] void brxtodo(const std::string& message);

}  // namespace vov
