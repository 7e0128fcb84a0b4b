// The owners of handles: a GDI object is deleted once, by its last owner, and counted while it
// lives; a kernel handle is closed once; a window is destroyed with its owner.
#include <windows.h>

#include <gtest/gtest.h>

#include <utility>

#include "forms/Forms.h"
#include "forms/Win32Util.h"

namespace {

// Makes a separate brush on each call; the GdiObject it is handed to has to delete it.
HBRUSH NewBrush() {
  return CreateSolidBrush(RGB(1, 2, 3));
}

// The query fails for a closed handle. Ask soon after the close, because the system may give the
// same value to a new handle.
bool IsOpen(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) != FALSE;
}

TEST(GdiObjectTest, DeletesWhatItOwnsAndCountsItWhileItLives) {
  // The tests compare with a starting count, since other objects may be alive already.
  const int before = forms::LiveGdiObjects();
  HPEN pen = nullptr;
  HDC dc = nullptr;
  {
    const forms::GdiObject<HPEN> ownedPen(CreatePen(PS_SOLID, 1, RGB(4, 5, 6)));
    const forms::GdiObject<HDC> ownedDc(CreateCompatibleDC(nullptr));
    pen = ownedPen.Get();
    dc = ownedDc.Get();
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
    // A DC counts as one object just like a pen, though it is freed by a different call.
    EXPECT_EQ(forms::LiveGdiObjects(), before + 2);
  }
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_EQ(GetObjectType(dc), 0u);
  EXPECT_EQ(forms::LiveGdiObjects(), before);
}

TEST(GdiObjectTest, MovingHandsTheObjectOverAndAssigningDeletesTheOldOne) {
  const int before = forms::LiveGdiObjects();
  forms::GdiObject<HBRUSH> first(NewBrush());
  const HBRUSH kept = first.Get();
  forms::GdiObject<HBRUSH> second(std::move(first));
  EXPECT_FALSE(first);
  EXPECT_EQ(second.Get(), kept);
  // The move changes the owner, not the number of objects.
  EXPECT_EQ(forms::LiveGdiObjects(), before + 1);

  forms::GdiObject<HBRUSH> third(NewBrush());
  const HBRUSH replaced = third.Get();
  third = std::move(second);
  EXPECT_EQ(third.Get(), kept);
  EXPECT_EQ(GetObjectType(replaced), 0u);
  EXPECT_NE(GetObjectType(kept), 0u);
  // Two brushes were alive before the assignment; deleting the replaced one brings the count back
  // to one above the start.
  EXPECT_EQ(forms::LiveGdiObjects(), before + 1);

  // Deletes at once, without waiting for the destructor.
  third.Reset();
  EXPECT_FALSE(third);
  EXPECT_EQ(GetObjectType(kept), 0u);
  EXPECT_EQ(forms::LiveGdiObjects(), before);
}

TEST(GdiObjectTest, AFailedCreationLeavesItEmptyAndUncounted) {
  const int before = forms::LiveGdiObjects();
  const forms::GdiObject<HPEN> none(nullptr);
  EXPECT_FALSE(none);
  EXPECT_EQ(forms::LiveGdiObjects(), before);
  // Created turns a null result into an exception, and the failed object must not be counted.
  EXPECT_THROW(forms::detail::Created(static_cast<HPEN>(nullptr)), forms::Exception);
  EXPECT_EQ(forms::LiveGdiObjects(), before);
}

TEST(UniqueHandleTest, ClosesItsHandleOnce) {
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  {
    forms::UniqueHandle owner(event);
    EXPECT_TRUE(owner);
    // Both owners end with this block, but the handle belongs to the second alone; the first must
    // be empty or it would be closed twice.
    forms::UniqueHandle moved(std::move(owner));
    EXPECT_FALSE(owner);
    EXPECT_EQ(moved.Get(), event);
    EXPECT_TRUE(IsOpen(event));
  }
  EXPECT_FALSE(IsOpen(event));
}

TEST(UniqueHandleTest, TakesEitherFailureValueAsEmpty) {
  // Win32 calls report failure in two ways: CreateEventW returns null, CreateFileW returns
  // INVALID_HANDLE_VALUE. The owner turns both into null.
  for (HANDLE failed : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
    forms::UniqueHandle owner(failed);
    EXPECT_FALSE(owner);
    owner.Reset();  // nothing to close
    EXPECT_EQ(owner.Get(), nullptr);
  }
}

TEST(UniqueWindowTest, DestroysItsWindow) {
  // A message-only window: it has no place on the screen and needs no message loop here.
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  {
    const forms::detail::UniqueWindow owner(window);
    EXPECT_TRUE(IsWindow(window));
  }
  EXPECT_FALSE(IsWindow(window));
}

}  // namespace
