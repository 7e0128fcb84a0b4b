// The one-thread runtime the saver links in place of the C++ runtime's threaded parts: statics
// are made once, again after a constructor that threw, and exceptions are thrown, caught, nested
// and rethrown as with the runtime's own. The whole test program runs on it.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <exception>
#include <stdexcept>

namespace {

int made = 0;
int failuresLeft = 0;

struct Counted {
  Counted() {
    if (failuresLeft > 0) {
      --failuresLeft;
      throw std::runtime_error("not yet");
    }
    ++made;
  }
};

Counted& Shared() {
  static Counted shared;
  return shared;
}

TEST(SingleThreadRuntimeTest, AStaticIsMadeOnceAndAgainAfterItsConstructorThrew) {
  failuresLeft = 2;
  EXPECT_THROW(Shared(), std::runtime_error);
  EXPECT_THROW(Shared(), std::runtime_error);
  Counted* first = &Shared();
  EXPECT_EQ(&Shared(), first);
  EXPECT_EQ(made, 1);
}

TEST(SingleThreadRuntimeTest, TheGuardSaysMadeOnlyAfterRelease) {
  __cxxabiv1::__guard guard{};
  ASSERT_EQ(__cxxabiv1::__cxa_guard_acquire(&guard), 1);
  __cxxabiv1::__cxa_guard_abort(&guard);
  ASSERT_EQ(__cxxabiv1::__cxa_guard_acquire(&guard), 1);
  __cxxabiv1::__cxa_guard_release(&guard);
  EXPECT_EQ(__cxxabiv1::__cxa_guard_acquire(&guard), 0);
}

struct CountsInFlight {
  int* seen;
  ~CountsInFlight() { *seen = std::uncaught_exceptions(); }
};

TEST(SingleThreadRuntimeTest, ExceptionsNestRethrowAndAreCounted) {
  int inFlight = -1;
  std::exception_ptr kept;
  try {
    try {
      CountsInFlight counter{&inFlight};
      throw std::runtime_error("outer");
    } catch (const std::runtime_error&) {
      try {
        throw std::logic_error("inner");
      } catch (const std::logic_error& e) {
        kept = std::current_exception();
        EXPECT_STREQ(e.what(), "inner");
      }
      throw;
    }
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "outer");
  }
  EXPECT_EQ(inFlight, 1);
  EXPECT_EQ(std::uncaught_exceptions(), 0);
  EXPECT_THROW(std::rethrow_exception(kept), std::logic_error);
}

}  // namespace
