#include "engine/core/portable_math.h"

#include <cmath>
#include <limits>

// Range reduction, then a Taylor polynomial short enough for the reduced
// range to reach double precision. Only + - * / sqrt, floor and ldexp are
// used; IEEE makes all of them exact or correctly rounded, so every
// platform computes the same bits (the build turns fused multiply-add off).

namespace vt {

namespace {

constexpr double kPi = 3.141592653589793116;         // nearest double to pi
constexpr double kHalfPi = 1.570796326794896558;     // nearest double to pi/2
constexpr double kSixthPi = 0.5235987755982988731;   // nearest double to pi/6
constexpr double kSqrt3 = 1.732050807568877294;
// pi/2 in three parts; the first two hold 33 bits each, so k * part is exact
// for the |k| below kMaxQuadrants.
constexpr double kHalfPi1 = 1.5707963267341256;
constexpr double kHalfPi2 = 6.077100506303966e-11;
constexpr double kHalfPi3 = 2.0222662487959506e-21;
constexpr double kMaxQuadrants = 1048576.0;
constexpr double kLn2Hi = 0.6931471803691238;  // ln 2's first 32 bits
constexpr double kLn2Lo = 1.9082149292705877e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;

bool IsNan(double x) { return x != x; }

// sin and cos of r for |r| <= pi/4: Taylor terms to r^17 and r^18 are
// below one part in 1e19.
double SinPoly(double r) {
    const double z = r * r;
    double p = 1.0 / 355687428096000.0;  // 1/17!
    p = p * z - 1.0 / 1307674368000.0;   // 1/15!
    p = p * z + 1.0 / 6227020800.0;      // 1/13!
    p = p * z - 1.0 / 39916800.0;        // 1/11!
    p = p * z + 1.0 / 362880.0;          // 1/9!
    p = p * z - 1.0 / 5040.0;            // 1/7!
    p = p * z + 1.0 / 120.0;             // 1/5!
    p = p * z - 1.0 / 6.0;               // 1/3!
    return r + r * z * p;
}

double CosPoly(double r) {
    const double z = r * r;
    double p = -1.0 / 6402373705728000.0;  // 1/18!
    p = p * z + 1.0 / 20922789888000.0;    // 1/16!
    p = p * z - 1.0 / 87178291200.0;       // 1/14!
    p = p * z + 1.0 / 479001600.0;         // 1/12!
    p = p * z - 1.0 / 3628800.0;           // 1/10!
    p = p * z + 1.0 / 40320.0;             // 1/8!
    p = p * z - 1.0 / 720.0;               // 1/6!
    p = p * z + 1.0 / 24.0;                // 1/4!
    return 1.0 - 0.5 * z + z * z * p;
}

// x = k * pi/2 + r with |r| <= ~pi/4; returns k mod 4. Arguments past a
// million radians (none in play) are first folded by an exact fmod.
int Reduce(double x, double& r) {
    if (std::fabs(x) > kMaxQuadrants) x = std::fmod(x, 2.0 * kPi);
    const double k = std::floor(x * (2.0 / kPi) + 0.5);
    r = ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
    const long q = static_cast<long>(k);
    return static_cast<int>(q & 3);
}

// The series' coefficients +-1/n for n = 39, 37, ..., 3, made by the
// compiler with the same correctly rounded division the loop did at run
// time (one division per term, each call, before).
struct AtanTerms {
    double c[19];
    constexpr AtanTerms() : c{} {
        for (int k = 0, n = 39; n >= 3; n -= 2, ++k) c[k] = ((n & 2) ? -1.0 : 1.0) / n;
    }
};
constexpr AtanTerms kAtanTerms;

// atan(x) for 0 <= x <= tan(pi/12) ~ 0.268: terms to x^39 are below 1e-23.
double AtanPoly(double x) {
    const double z = x * x;
    double p = 0.0;
    for (double c : kAtanTerms.c) p = p * z + c;
    return x + x * z * p;
}

}  // namespace

double Sin(double x) {
    if (IsNan(x) || std::isinf(x)) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0) return x;  // keeps the sign of zero
    double r;
    switch (Reduce(x, r)) {
        case 0: return SinPoly(r);
        case 1: return CosPoly(r);
        case 2: return -SinPoly(r);
        default: return -CosPoly(r);
    }
}

double Cos(double x) {
    if (IsNan(x) || std::isinf(x)) return std::numeric_limits<double>::quiet_NaN();
    double r;
    switch (Reduce(x, r)) {
        case 0: return CosPoly(r);
        case 1: return -SinPoly(r);
        case 2: return -CosPoly(r);
        default: return SinPoly(r);
    }
}

double Tan(double x) {
    if (IsNan(x) || std::isinf(x)) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0) return x;
    double r;
    const int q = Reduce(x, r);
    const double s = SinPoly(r), c = CosPoly(r);
    return (q & 1) ? -c / s : s / c;
}

double Atan(double x) {
    if (IsNan(x)) return x;
    if (x == 0.0) return x;
    const bool negative = x < 0;
    double a = std::fabs(x);
    double base = 0.0;
    bool invert = false;
    if (a > 1.0) {
        a = 1.0 / a;  // atan(a) = pi/2 - atan(1/a); 1/inf = 0 gives pi/2
        invert = true;
    }
    if (a > 0.2679491924311227) {  // tan(pi/12)
        a = (a * kSqrt3 - 1.0) / (a + kSqrt3);  // atan(a) = pi/6 + atan(that)
        base = kSixthPi;
    }
    double t = base + AtanPoly(a);
    if (invert) t = kHalfPi - t;
    return negative ? -t : t;
}

double Atan2(double y, double x) {
    if (IsNan(x) || IsNan(y)) return std::numeric_limits<double>::quiet_NaN();
    const bool yNeg = std::signbit(y), xNeg = std::signbit(x);
    if (y == 0.0) return xNeg ? (yNeg ? -kPi : kPi) : y;
    if (x == 0.0) return yNeg ? -kHalfPi : kHalfPi;
    if (std::isinf(x) && std::isinf(y)) {
        const double t = xNeg ? 3.0 * kPi / 4.0 : kPi / 4.0;
        return yNeg ? -t : t;
    }
    if (std::isinf(x)) return xNeg ? (yNeg ? -kPi : kPi) : (yNeg ? -0.0 : 0.0);
    if (std::isinf(y)) return yNeg ? -kHalfPi : kHalfPi;
    const double ay = std::fabs(y), ax = std::fabs(x);
    // atan of the smaller over the larger keeps the quotient finite.
    double t = ay <= ax ? Atan(ay / ax) : kHalfPi - Atan(ax / ay);
    if (xNeg) t = kPi - t;
    return yNeg ? -t : t;
}

double Asin(double x) {
    if (IsNan(x) || x > 1.0 || x < -1.0) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0) return x;
    return Atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

double Acos(double x) {
    if (IsNan(x) || x > 1.0 || x < -1.0) return std::numeric_limits<double>::quiet_NaN();
    return Atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

double Expm1(double x) {
    if (IsNan(x)) return x;
    if (x > 709.8) return std::numeric_limits<double>::infinity();
    if (x < -40.0) return -1.0;
    if (std::fabs(x) < 0.35) {
        // Taylor terms to x^17/17! are below 1e-25 here.
        double p = 1.0 / 355687428096000.0;
        double f = 355687428096000.0;
        for (int n = 16; n >= 2; --n) {
            f /= (n + 1);
            p = p * x + 1.0 / f;
        }
        return x + x * x * p;
    }
    return Exp(x) - 1.0;
}

double Exp(double x) {
    if (IsNan(x)) return x;
    if (x > 709.8) return std::numeric_limits<double>::infinity();
    if (x < -745.2) return 0.0;
    // x = k ln2 + r, |r| <= ln2 / 2; exp(r) by Taylor to r^16.
    const double k = std::floor(x * kInvLn2 + 0.5);
    const double r = (x - k * kLn2Hi) - k * kLn2Lo;
    double p = 1.0;
    double f = 1.0;
    for (int n = 1; n <= 16; ++n) f *= n;  // 16!, exact in double
    p = 1.0 / f;
    for (int n = 16; n >= 1; --n) {
        f /= n;
        p = p * r + 1.0 / f;
    }
    return std::ldexp(p, static_cast<int>(k));
}

double Tanh(double x) {
    if (IsNan(x)) return x;
    if (x == 0.0) return x;
    const double a = std::fabs(x);
    double t;
    if (a > 22.0) {
        t = 1.0;
    } else {
        const double e = Expm1(2.0 * a);  // tanh a = e / (e + 2)
        t = e / (e + 2.0);
    }
    return x < 0 ? -t : t;
}

}  // namespace vt
