#pragma once

#include <mutex>
#include <string>
#include <type_traits>

// A system library opened at run time on first use, so that the program starts and runs its
// other commands where the library is not installed.
class CSharedLibrary {
public:
    // onLoad runs once, right after loading and before any other use of the library.
    explicit CSharedLibrary(const char* aSoname, void (*aOnLoad)(void* handle) = nullptr)
        : soname(aSoname), onLoad(aOnLoad) {}
    CSharedLibrary(const CSharedLibrary&) = delete;
    CSharedLibrary& operator=(const CSharedLibrary&) = delete;

    // True once the library is loaded; false with the loader's reason when it cannot be.
    bool Load(std::string& reason);
    // The named function, or nullptr when the library or the name is missing.
    void* Symbol(const char* name);

private:
    const char* soname;
    void (*onLoad)(void* handle);
    std::once_flag once;
    void* handle = nullptr;
    std::string failure;
};

// What a forwarder returns when its function is missing.
template <typename T> T MissingResult() {
    if constexpr (!std::is_void_v<T>)
        return T{};
}

// Defines name as a call of the library's own function of that name.
#define ORVANE_FORWARD(library, result, name, params, args)                                        \
    result name params {                                                                           \
        static const auto real = reinterpret_cast<decltype(&name)>(library.Symbol(#name));         \
        if (real == nullptr)                                                                       \
            return MissingResult<result>();                                                        \
        return real args;                                                                          \
    }
