/*
 * Checks the two-component fixed-point vector by raw value, with 1024 as one: scaling, lengths,
 * angles, rotation, swizzles and text. Its products are truncated in 32 bits, so expected values
 * here cannot be carried over to XVector3, which rounds. Division by zero is observed through a
 * log capture as well as through the result. A last test runs the parsers of all three vector
 * types through one table, since they must report errors alike.
 */
#include "core/xvector2.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "core/xint_math.h"
#include "core/xvector3.h"
#include "core/xvector4.h"
#include "platform/engine/console_log.h"

namespace harbor {
namespace {

XNumber R(int32_t raw) { return XNumber::create_row(raw); }
XVector2 V(int32_t x, int32_t y) { return XVector2(R(x), R(y)); }

TEST(XVector2, ProductsAreTruncatedIn32Bits) {
  EXPECT_EQ(V(1536, 1536) * R(1536), V(2304, 2304));
  EXPECT_EQ(V(-1536, 0) * R(1536), V(-2304, 0));
  EXPECT_EQ(V(1, 0) * R(512), V(0, 0));       // truncated, where XVector3 rounds
  EXPECT_EQ(V(-1, 0) * R(512), V(-1, 0));     // toward -inf
  // R(3) is the raw value 3, not three: 3 · 1024 >> 10 = 3.
  EXPECT_EQ(R(3) * V(1024, 2048), V(3, 6));
  EXPECT_EQ(V(1 << 21, 0) * R(1 << 11), V(0, 0));  // 2^32 wraps: callers keep products small
  EXPECT_EQ(V(2048, 3072) * V(512, 1024), V(1024, 3072));
}

TEST(XVector2, DivisionRoundsAndReportsZero) {
  EXPECT_EQ(V(3072, -3072) / R(2048), V(1536, -1536));
  // The capture has to exist before the division, as it collects what is logged during its
  // lifetime.
  engine::LogCapture log;
  EXPECT_EQ(V(3072, 5) / R(0), XVector2::zero);
  // One error is expected for the whole vector, not one for each component.
  EXPECT_EQ(log.texts(engine::LogType::Error), std::vector<std::string>{"除0了"});
}

TEST(XVector2, MagnitudeAndNormalized) {
  const XVector2 v = V(3072, 4096);
  EXPECT_EQ(v.magnitude().raw, 5120);
  EXPECT_EQ(v.sqrMagnitude().raw, 25600);
  // 3072 / 5120 is 614.4 raw and 4096 / 5120 is 819.2, so the result is slightly shorter than one.
  EXPECT_EQ(v.normalized(), V(614, 819));
  EXPECT_EQ(XVector2::zero.normalized(), XVector2::zero);
  EXPECT_EQ(XVector2::Dot(V(1024, 2048), V(3072, 512)).raw, 4096);
  EXPECT_EQ(XVector2::Distance(V(0, 0), v).raw, 5120);
  EXPECT_EQ(XVector2::DistanceSquare(V(0, 0), v).raw, 25600);
  // Each square is 2^62, and their sum 2^63 is one more than int64_t can hold.
  EXPECT_EQ(V(INT32_MIN, INT32_MIN).magnitude().raw, 0);  // the 64-bit sum wraps negative
}

TEST(XVector2, Angles) {
  struct Case {
    const char* name;
    XNumber got;
    int32_t want;
  };
  const XVector2 right = V(1024, 0), up = V(0, 1024);
  // A right angle is 92131 and not 92160, because the radians are cut to 1608 before they are
  // turned into degrees. Angle180 is positive counter-clockwise, and Angle360 turns a negative
  // angle into 368640 - 92131 = 276509. With a zero vector Angle gives 0, but AngleRad gives 1608,
  // the same as for a right angle.
  const Case cases[] = {
      {"angle right up", XVector2::Angle(right, up), 92131},
      {"angle to zero", XVector2::Angle(right, XVector2::zero), 0},
      {"angle to itself", XVector2::Angle(up, up), 0},
      {"angle opposite", XVector2::Angle(right, V(-1024, 0)), XIntMath::Rad2Deg(XIntMath::Acos(R(-1024))).raw},
      {"angle180 right up", XVector2::Angle180(right, up), 92131},
      {"angle180 up right", XVector2::Angle180(up, right), -92131},
      {"angleAbs up right", XVector2::AngleAbs(up, right), 92131},
      {"angle360 up right", XVector2::Angle360(up, right), 276509},
      {"angle360 right up", XVector2::Angle360(right, up), 92131},
      {"angleRad right up", XVector2::AngleRad(right, up), 1608},
      {"angleRad with zero", XVector2::AngleRad(XVector2::zero, up), 1608},
      {"angleRad same", XVector2::AngleRad(up, up), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got.raw, c.want);
  }
}

TEST(XVector2, Rotation) {
  XVector2 z = XVector2::zero;
  EXPECT_EQ(z.RotateSelf(R(92160)), XVector2::zero);
  XVector2 v = V(1024, 0);
  const XVector2 r = v.Rotate(R(92160));  // 90 degrees
  // Rotate must leave its vector alone. RotateSelf, checked last because it changes v, returns the
  // same result and stores it.
  EXPECT_EQ(v, V(1024, 0));
  // Degrees to radians: 184320 is 180 · 1024, and the multiplication by PI comes before the
  // division to keep precision.
  const int32_t rad = XNumber::roundedQuotient((R(92160) * XIntMath::PI).raw, 184320);
  EXPECT_EQ(r, V((1024 * XIntMath::Cos(rad)) >> 10, (1024 * XIntMath::Sin(rad)) >> 10));
  EXPECT_NEAR(r.x.raw, 0, 1);
  EXPECT_NEAR(r.y.raw, 1024, 1);
  EXPECT_EQ(v.RotateSelf(R(92160)), r);
  EXPECT_EQ(v, r);
}

TEST(XVector2, SwizzlesMirrorsAndProject) {
  EXPECT_EQ(V(1, 2).yx(), V(2, 1));
  EXPECT_EQ(V(1, 2).x0z(), XVector3(R(1), R(0), R(2)));
  EXPECT_EQ(V(1, 2).xy0(), XVector3(R(1), R(2), R(0)));
  EXPECT_EQ(V(1, 2).MirrorY(), V(-1, 2));
  // The result is perpendicular to the input, 1 · 2 + 2 · -1 = 0, turned clockwise.
  EXPECT_EQ(V(1, 2).cross(), V(2, -1));
  // Only the direction of the second vector counts, so its length of 5 does not scale the result.
  EXPECT_EQ(XVector2::Project(V(2048, 3072), V(5120, 0)), V(2048, 0));
  EXPECT_EQ(V(1, 2).GetHashCode(), 3);
  EXPECT_EQ(XVector2(R(5)), V(5, 5));
  EXPECT_EQ(XVector2::left, V(-1024, 0));
  EXPECT_EQ(XVector2::FromFloats(1.5f, -0.25f), V(1536, -256));
}

TEST(XVector2, TextAndParse) {
  EXPECT_EQ(V(1536, -1024).ToString(), "(1.500, -1.000)");
  EXPECT_EQ(V(1536, -1024).ToString("F1"), "(1.5, -1.0)");
  struct Case {
    const char* text;
    XVector2 want;
  };
  // Brackets are optional, and a comma or a single space separates. With commas, spaces around a
  // number are ignored.
  const Case cases[] = {{"(1.5, 2)", V(1536, 2048)}, {"1.5 2", V(1536, 2048)}, {"1.5,-2", V(1536, -2048)}, {"( 0.1 , 3 )", V(102, 3072)}};
  for (const auto& c : cases) EXPECT_EQ(XVector2::Parse(c.text), c.want) << c.text;
  try {
    XVector2::Parse("(1, 2, 3)");
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "The input text must contains 2 elements.");
  }
  try {
    XVector2::Parse("(1, x)");
    FAIL();
  } catch (const std::invalid_argument& e) {
    // The space after the comma stays in the reported text, so the component is quoted as it was
    // split.
    EXPECT_STREQ(e.what(), "Number.Parse: Illegal format x");
  }
  // Two spaces do not count as one separator.
  EXPECT_THROW(XVector2::Parse("1  2"), std::invalid_argument);
}

// With more than one bad component the error names the first, whatever the compiler.
TEST(XVectorParse, ErrorNamesTheFirstBadComponent) {
  struct Case {
    const char* text;
    std::function<void(std::string_view)> parse;
    const char* what;
  };
  // The lambdas drop the results, which gives three parsers with different return types one common
  // signature.
  const auto v2 = [](std::string_view t) { XVector2::Parse(t); };
  const auto v3 = [](std::string_view t) { XVector3::Parse(t); };
  const auto v4 = [](std::string_view t) { XVector4::Parse(t); };
  // C++ leaves the evaluation order of function arguments open, so parsing the components inside
  // one constructor call could report a later one first. Rows with several bad components detect
  // that.
  const Case cases[] = {
      {"(a,b)", v2, "Number.Parse: Illegal formata"},
      {"a b", v2, "Number.Parse: Illegal formata"},
      {"(1,b)", v2, "Number.Parse: Illegal formatb"},
      {"(a,b,c)", v3, "Number.Parse: Illegal formata"},
      {"1 b c", v3, "Number.Parse: Illegal formatb"},
      {"(1,2,c)", v3, "Number.Parse: Illegal formatc"},
      {"(a,b,c,d)", v4, "Number.Parse: Illegal formata"},
      {"1 b c d", v4, "Number.Parse: Illegal formatb"},
      {"(1,2,c,d)", v4, "Number.Parse: Illegal formatc"},
      {"(1,2,3,d)", v4, "Number.Parse: Illegal formatd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      c.parse(c.text);
      // ADD_FAILURE lets the remaining rows run, where FAIL would leave the test.
      ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.what);
    }
  }
}

}  // namespace
}  // namespace harbor
