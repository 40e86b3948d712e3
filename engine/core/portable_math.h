#pragma once

// Trigonometry that gives the same bits on every platform. The C libraries
// round sin, atan2 and the rest differently (glibc and the browser's musl
// disagree in the last bit now and then), and one bit in an angle is enough
// to make a simulated match take another path. These are computed in double
// with + - * / and sqrt only, which IEEE rounds the same everywhere; the
// float versions round the double result once. Anything that feeds match
// play (movement, sight, rotations, level building) calls these, never
// std::sin and friends.

namespace vt {

double Sin(double x);
double Cos(double x);
double Tan(double x);
double Atan(double x);
double Atan2(double y, double x);
double Asin(double x);
double Acos(double x);
double Exp(double x);
double Expm1(double x);
double Tanh(double x);

inline float Sin(float x) { return static_cast<float>(Sin(static_cast<double>(x))); }
inline float Cos(float x) { return static_cast<float>(Cos(static_cast<double>(x))); }
inline float Tan(float x) { return static_cast<float>(Tan(static_cast<double>(x))); }
inline float Atan(float x) { return static_cast<float>(Atan(static_cast<double>(x))); }
inline float Atan2(float y, float x) {
    return static_cast<float>(Atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float Asin(float x) { return static_cast<float>(Asin(static_cast<double>(x))); }
inline float Acos(float x) { return static_cast<float>(Acos(static_cast<double>(x))); }
inline float Exp(float x) { return static_cast<float>(Exp(static_cast<double>(x))); }
inline float Tanh(float x) { return static_cast<float>(Tanh(static_cast<double>(x))); }

}  // namespace vt
