// Vector, quaternion and matrix math: rotation senses, conversions, inverse, text form.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/matrix4d.h"
#include "geometry/real_format.h"
#include "geometry/rotation.h"
#include "support/test_helpers.h"

using namespace nimbrel;
using nimbrel::test::ExpectNear;

namespace {

constexpr double kPi = std::numbers::pi;

void ExpectSameMatrix(const Matrix3D& a, const Matrix3D& b, double tol = 1e-12)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << i << "," << j;
}

}  // namespace

TEST(Vector3D, ArithmeticAndNormalize)
{
    Vector3D a(1, 2, 3), b(4, 5, 6);
    EXPECT_EQ(a + b, Vector3D(5, 7, 9));
    EXPECT_EQ(b - a, Vector3D(3, 3, 3));
    EXPECT_EQ(-a, Vector3D(-1, -2, -3));
    EXPECT_EQ(a * 2.0, Vector3D(2, 4, 6));
    EXPECT_EQ(Dot(a, b), 32.0);
    EXPECT_EQ(Cross(Vector3D(1, 0, 0), Vector3D(0, 1, 0)), Vector3D(0, 0, 1));
    Vector3D c = (a += b);
    EXPECT_EQ(c, Vector3D(5, 7, 9));
    Vector3D zero;
    Normalize(zero);
    EXPECT_EQ(zero, Vector3D(0, 0, 0));
    Vector3D d(3, 0, 4);
    Normalize(d);
    ExpectNear(d, Vector3D(0.6, 0, 0.8));
}

TEST(Rotation, SensesOfTheAngles)
{
    struct Case {
        Vector3D hpb, in, out;
    } cases[] = {
        {{kPi / 2, 0, 0}, {0, 0, 1}, {1, 0, 0}},
        {{kPi / 2, 0, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, kPi / 2, 0}, {0, 0, 1}, {0, -1, 0}},
        {{0, kPi / 2, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, kPi / 2}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, kPi / 2}, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        ExpectNear(c.in * MatrixFromHPB(c.hpb), c.out);
        ExpectNear(RotateByQuaternion(c.in, QuaternionFromHPB(c.hpb)), c.out);
    }
}

TEST(Rotation, HPBRoundTrips)
{
    const double angles[] = {-2.9, -1.2, -0.3, 0.0, 0.4, 1.5, kPi};
    for (double h : angles)
        for (double p : {-1.5, -0.7, 0.0, 0.2, 1.5})
            for (double b : angles) {
                const Vector3D hpb(h, p, b);
                ExpectNear(HPBFromMatrix(MatrixFromHPB(hpb)), hpb, 1e-9);
                ExpectSameMatrix(MatrixFromQuaternion(QuaternionFromHPB(hpb)), MatrixFromHPB(hpb));
                ExpectSameMatrix(MatrixFromHPB(HPBFromQuaternion(QuaternionFromHPB(hpb))), MatrixFromHPB(hpb), 1e-9);
            }
}

TEST(Rotation, PitchAtNinetyDegreesGivesBankZeroAndSameMatrix)
{
    for (double p : {kPi / 2, -kPi / 2})
        for (double h : {0.0, 0.5, -1.0})
            for (double b : {0.0, 0.3, 2.0}) {
                const Matrix3D m = MatrixFromHPB({h, p, b});
                const Vector3D r = HPBFromMatrix(m);
                EXPECT_EQ(r.z, 0.0);
                EXPECT_NEAR(r.y, p, 1e-7);
                ExpectSameMatrix(MatrixFromHPB(r), m, 1e-7);
            }
}

TEST(Rotation, QuaternionFromMatrixBranches)
{
    struct Case {
        Matrix3D m;
        Quaternion q;
    };
    Matrix3D headingHalf = MatrixFromHPB({kPi, 0, 0});   // trace -1: second test fails, third passes
    Matrix3D pitchHalf = MatrixFromHPB({0, kPi, 0});     // x branch
    Matrix3D zFlip;                                      // diag(-1, -1, 1): last branch
    zFlip.m[0][0] = -1;
    zFlip.m[1][1] = -1;
    const Case cases[] = {
        {Matrix3D::Identity(), {1, 0, 0, 0}},
        {headingHalf, {0, 0, 1, 0}},
        {pitchHalf, {0, 1, 0, 0}},
        {zFlip, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        const Quaternion q = QuaternionFromMatrix(c.m);
        EXPECT_NEAR(q.w, c.q.w, 1e-9);
        EXPECT_NEAR(std::fabs(q.x), c.q.x, 1e-9);
        EXPECT_NEAR(std::fabs(q.y), c.q.y, 1e-9);
        EXPECT_NEAR(std::fabs(q.z), c.q.z, 1e-9);
        ExpectSameMatrix(MatrixFromQuaternion(q), c.m, 1e-9);
    }
    const Matrix3D general = MatrixFromHPB({0.3, -0.4, 1.1});
    ExpectSameMatrix(MatrixFromQuaternion(QuaternionFromMatrix(general)), general);
}

TEST(Matrix4D, InverseAndCompose)
{
    const Matrix4D t = ComposeTransform({1, -2, 3}, QuaternionFromHPB({0.3, 0.2, -0.5}), {2, 0.5, 1});
    Matrix4D inv;
    ASSERT_TRUE(Inverse(t, inv));
    const Matrix4D id = t * inv;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(id.m[i][j], i == j ? 1.0 : 0.0, 1e-12);
    // Scale acts first, then the rotation, then the translation.
    ExpectNear(TransformPoint({0, 0, 1}, ComposeTransform({5, 0, 0}, QuaternionFromHPB({kPi / 2, 0, 0}), {1, 1, 2})),
               {7, 0, 0});

    Matrix4D singular;
    singular.m[2][0] = singular.m[2][1] = singular.m[2][2] = singular.m[2][3] = 0.0;
    Matrix4D out = TranslationMatrix(9, 8, 7);
    const Matrix4D before = out;
    EXPECT_FALSE(Inverse(singular, out));
    EXPECT_EQ(out, before);
}

TEST(RealFormat, ThreeDigitExponentsAndReading)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {{0.5, "0.5"},       {0.0000001, "1e-007"}, {1234567, "1.23457e+006"}, {0, "0"},
                 {-2, "-2"},         {1e100, "1e+100"},     {1e-300, "1e-300"},        {100000, "100000"},
                 {0.0001, "0.0001"}, {1.5e-5, "1.5e-005"}};
    for (const Case& c : cases) EXPECT_EQ(FormatReal(c.value), c.text);
    EXPECT_EQ(VectorToText({0.5, 0.0000001, 1234567}), "(0.5 1e-007 1.23457e+006)");

    Vector3D v;
    ASSERT_TRUE(VectorFromText("  (0.5 1e-7 1.23457e+006)", v));
    ExpectNear(v, {0.5, 1e-7, 1234570});
    ASSERT_TRUE(VectorFromText("[1 2e+0003 -3]", v));
    EXPECT_EQ(v, Vector3D(1, 2000, -3));
    const Vector3D keep(7, 7, 7);
    v = keep;
    EXPECT_FALSE(VectorFromText("(1 2)", v));
    EXPECT_FALSE(VectorFromText("", v));
    EXPECT_EQ(v, keep);
}
