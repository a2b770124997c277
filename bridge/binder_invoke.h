#pragma once

// Bridge internals for binding code: turning a C++ callable into something the binder can call with
// arguments from the Lua stack.
//
// Parameters: each ordinary parameter reads one Lua argument (a non-const reference only to a bound
// object); a bridge::Out<T> is an out-result: it reads nothing and is returned after the function's own
// result; a lua_State* parameter receives the state and reads nothing.

#include <array>
#include <lua.hpp>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "bridge/class_info.h"
#include "bridge/stack.h"

namespace bridge {

// An out-result of a bound function: it reads no argument, and what the function leaves in it is returned
// to Lua after the function's own result. Declared, never inferred from a parameter's type:
//   .Method("Split", [](const Account& a, int parts, bridge::Out<int> each, bridge::Out<int> rest) {
//     return a.Split(parts, *each, *rest);
//   })                                  -- Lua: local ok, each, rest = account:Split(3)
template <class T>
class Out {
 public:
  explicit Out(T& slot) : slot_(&slot) {}
  T& operator*() const { return *slot_; }
  T* operator->() const { return slot_; }
  Out& operator=(T value) {
    *slot_ = std::move(value);
    return *this;
  }
  operator T&() const { return *slot_; }

 private:
  T* slot_;
};

}  // namespace bridge

namespace bridge::detail {

template <class... T>
struct TypeList {};

template <class T>
struct OutTraits {
  using Value = int;
};
template <class T>
struct OutTraits<Out<T>> {
  using Value = T;
};

template <class F>
struct FnTraits : FnTraits<decltype(&F::operator())> {
  static constexpr bool kMember = false;
};
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
  using Ret = R;
  using Class = void;
  using Params = TypeList<A...>;
  static constexpr bool kMember = false;
};
template <class R, class... A>
struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...)> {
  using Ret = R;
  using Class = C;
  using Params = TypeList<A...>;
  static constexpr bool kMember = true;
};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (C::*)(A...)> {};

template <class T>
struct IsOut : std::false_type {};
template <class T>
struct IsOut<Out<T>> : std::true_type {};

template <class P>
struct Param {
  using D = std::remove_cvref_t<P>;
  static constexpr bool kState = std::is_same_v<D, lua_State*>;
  static constexpr bool kOut = IsOut<D>::value;
  static_assert(!kOut || !std::is_reference_v<P>, "take bridge::Out<T> by value");
  // A non-const reference reads an argument like any other parameter; only bound objects can be
  // referred to, so a plain value (int&, std::string&) is refused rather than guessed at.
  static_assert(!std::is_lvalue_reference_v<P> || std::is_const_v<std::remove_reference_t<P>> ||
                    kObjectClass<D> || kState,
                "a non-const reference parameter must be a bound class; declare an out-result as "
                "bridge::Out<T>, or take the value by value or const reference");
  static constexpr bool kIn = !kState && !kOut;
  using S = std::conditional_t<kIn, D, int>;
  using OutValue = typename OutTraits<D>::Value;
  using Got = decltype(Stack<S>::Get(nullptr, 0));
  using Stored = std::conditional_t<
      kState, lua_State*,
      std::conditional_t<kOut, OutValue,
                         std::conditional_t<std::is_reference_v<Got>, std::remove_reference_t<Got>*, Got>>>;

  static Stored Read(lua_State* L, int index) {
    if constexpr (kState) {
      return L;
    } else if constexpr (kOut) {
      return OutValue{};
    } else if constexpr (std::is_reference_v<Got>) {
      return &Stack<S>::Get(L, index);
    } else {
      return Stack<S>::Get(L, index);
    }
  }
  static decltype(auto) Pass(Stored& stored) {
    if constexpr (kOut) {
      return D(stored);
    } else if constexpr (!kState && std::is_reference_v<Got>) {
      return static_cast<P>(*stored);
    } else if constexpr (std::is_lvalue_reference_v<P>) {
      return static_cast<P>(stored);
    } else {
      return static_cast<P&&>(stored);
    }
  }
  static int PushOut(lua_State* L, Stored& stored) {
    if constexpr (kOut) {
      Push(L, std::as_const(stored));
      return 1;
    } else {
      return 0;
    }
  }
};

template <class R>
struct IsTuple : std::false_type {};
template <class... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};
template <class A, class B>
struct IsTuple<std::pair<A, B>> : std::true_type {};

// Pushes a result; tuples and pairs become several results.
template <class R>
int PushResult(lua_State* L, R&& result) {
  using D = std::remove_cvref_t<R>;
  if constexpr (IsTuple<D>::value) {
    return std::apply(
        [L](auto&&... items) {
          (Push(L, items), ...);
          return static_cast<int>(sizeof...(items));
        },
        result);
  } else {
    Push(L, std::forward<R>(result));
    return 1;
  }
}

// A callable with its self parameter separated. Method shapes: member function pointers, or callables
// whose first parameter is Self&, const Self& or Self*.
template <class F, bool kMethod>
struct Shape;

template <class F>
struct Shape<F, false> {
  using Traits = FnTraits<F>;
  using Self = void;
  using Ret = typename Traits::Ret;
  using Params = typename Traits::Params;
  template <class... A>
  static decltype(auto) Call(const F& f, void*, A&&... args) {
    return f(std::forward<A>(args)...);
  }
};

template <class L>
struct SplitFirst;
template <>
struct SplitFirst<TypeList<>> {
  using Head = void;
  using Tail = TypeList<>;
};
template <class First, class... Rest>
struct SplitFirst<TypeList<First, Rest...>> {
  using Head = First;
  using Tail = TypeList<Rest...>;
};

template <class F>
struct Shape<F, true> {
  using Traits = FnTraits<F>;
  static constexpr bool kMemberPointer = std::is_member_function_pointer_v<F>;
  using First =
      typename SplitFirst<std::conditional_t<kMemberPointer, TypeList<void>, typename Traits::Params>>::Head;
  static constexpr bool kSelfPointer = std::is_pointer_v<First>;
  using Self = std::conditional_t<kMemberPointer, typename Traits::Class,
                                  std::remove_cvref_t<std::remove_pointer_t<First>>>;
  using Ret = typename Traits::Ret;
  using Params = std::conditional_t<kMemberPointer, typename Traits::Params,
                                    typename SplitFirst<typename Traits::Params>::Tail>;
  template <class... A>
  static decltype(auto) Call(const F& f, void* self, A&&... args) {
    Self* object = static_cast<Self*>(self);
    if constexpr (kMemberPointer) {
      return (object->*f)(std::forward<A>(args)...);
    } else if constexpr (kSelfPointer) {
      return f(object, std::forward<A>(args)...);
    } else {
      return f(*object, std::forward<A>(args)...);
    }
  }
};

// One overload as the binder sees it.
struct Callable {
  virtual ~Callable() = default;
  // Pushes the results and returns their count; throws ArgError and C++ exceptions.
  virtual int Call(lua_State* L, void* self, int first) const = 0;
  // Suitability for the arguments at first..first+nargs-1: -1 when unsuitable, higher is better.
  virtual int Score(lua_State* L, int first, int nargs) const = 0;
  ClassInfo* selfCls = nullptr;  // set for methods
  int inCount = 0;               // Lua arguments read
  std::string signature;         // "(string, number)"
};

template <class F, bool kMethod, class Params = typename Shape<F, kMethod>::Params>
class CallableImpl;

template <class F, bool kMethod, class... P>
class CallableImpl<F, kMethod, TypeList<P...>> final : public Callable {
  using Sh = Shape<F, kMethod>;
  using R = typename Sh::Ret;
  static constexpr std::size_t N = sizeof...(P);

  // Offset of each parameter's Lua argument among the ones read.
  static constexpr std::array<int, N + 1> Offsets() {
    constexpr std::array<bool, N + 1> in{Param<P>::kIn..., false};
    std::array<int, N + 1> out{};
    int k = 0;
    for (std::size_t i = 0; i < N; ++i) {
      out[i] = k;
      if (in[i]) ++k;
    }
    out[N] = k;
    return out;
  }
  static constexpr std::array<int, N + 1> kOffsets = Offsets();

 public:
  explicit CallableImpl(F f) : f_(std::move(f)) {
    inCount = kOffsets[N];
    if constexpr (kMethod) selfCls = &ClassOf<typename Sh::Self>();
    signature = "(";
    bool firstName = true;
    ((Param<P>::kIn
          ? (signature += (firstName ? "" : ", ") + Stack<typename Param<P>::S>::Name(), firstName = false)
          : false),
     ...);
    signature += ")";
  }

  int Call(lua_State* L, void* self, int first) const override {
    return Invoke(L, self, first, std::index_sequence_for<P...>{});
  }

  int Score(lua_State* L, int first, int nargs) const override {
    if (nargs > inCount) return -1;
    return ScoreAll(L, first, std::index_sequence_for<P...>{});
  }

 private:
  template <std::size_t... I>
  int ScoreAll([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, std::index_sequence<I...>) const {
    int total = 0;
    bool ok = true;
    ((Param<P>::kIn ? (ok = ok && Add(total, Stack<typename Param<P>::S>::Score(L, first + kOffsets[I])))
                    : true),
     ...);
    return ok ? total : -1;
  }
  static bool Add(int& total, int score) {
    total += score;
    return score > 0;
  }

  template <std::size_t... I>
  int Invoke(lua_State* L, void* self, [[maybe_unused]] int first, std::index_sequence<I...>) const {
    // Braced initialisation reads the arguments left to right, so the first bad one is reported.
    std::tuple<typename Param<P>::Stored...> slots{Param<P>::Read(L, first + kOffsets[I])...};
    int count = 0;
    if constexpr (std::is_void_v<R>) {
      Sh::Call(f_, self, Param<P>::Pass(std::get<I>(slots))...);
    } else if constexpr (std::is_reference_v<R>) {
      R result = Sh::Call(f_, self, Param<P>::Pass(std::get<I>(slots))...);
      count = PushResult<R>(L, result);
    } else {
      R result = Sh::Call(f_, self, Param<P>::Pass(std::get<I>(slots))...);
      count = PushResult(L, std::move(result));
    }
    ((count += Param<P>::PushOut(L, std::get<I>(slots))), ...);
    return count;
  }

  F f_;
};

template <bool kMethod, class F>
std::unique_ptr<Callable> MakeCallable(F f) {
  return std::make_unique<CallableImpl<F, kMethod>>(std::move(f));
}

}  // namespace bridge::detail
