#pragma once

#include <memory>
#include <type_traits>
#include <new>
#include <utility>

namespace tabrino {

// An allocator whose resize() leaves new bytes as they come: a buffer that
// doubles for a long line is not written through (and made resident) before the
// line is read into it.
template <typename T>
class DefaultInitAllocator : public std::allocator<T> {
public:
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    DefaultInitAllocator() = default;
    template <typename U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

} // namespace tabrino
