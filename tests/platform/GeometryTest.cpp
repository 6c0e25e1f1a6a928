// CRect and CPoint compare by value: before they had their own operators a
// comparison compiled through the pointer conversion and compared addresses.
#include <gtest/gtest.h>

#include "platform/public/Geometry.h"

TEST(GeometryTest, RectsCompareByValue)
{
    const CRect a(1, 2, 30, 40);
    const CRect b(1, 2, 30, 40);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    const RECT raw{1, 2, 30, 40};
    EXPECT_TRUE(a == raw);
    for (const CRect& other : {CRect(0, 2, 30, 40), CRect(1, 3, 30, 40), CRect(1, 2, 31, 40), CRect(1, 2, 30, 41)}) {
        EXPECT_FALSE(a == other);
        EXPECT_TRUE(a != other);
    }
}

TEST(GeometryTest, PointsCompareByValue)
{
    const CPoint p(5, 7);
    EXPECT_TRUE(p == CPoint(5, 7));
    EXPECT_TRUE(p == (POINT{5, 7}));
    EXPECT_TRUE(p != CPoint(5, 8));
    EXPECT_TRUE(p != CPoint(4, 7));
}
