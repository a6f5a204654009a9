#include "operators/solvers/gdhdrcSOR.h"

#include <cmath>
#include <iostream>

namespace orv {

namespace {

// Sweep counts scaled by the image area are formed in single precision; the ceiling keeps the
// float-to-integer conversion defined for absurd products (it is far beyond any run time anyway).
long long scaledSweeps(int n, float perSample, int width, int height)
{
    const float count = ((float(n) * perSample) * float(width)) * float(height);
    if (!(count >= 1.0f)) {
        return 0;
    }
    const float ceiling = 1.0e18f;
    return static_cast<long long>(std::trunc(count < ceiling ? count : ceiling));
}

// One '.' before every ⌊N/10⌋-th sweep, none when N < 10.
void progressDot(long long sweep, long long sweeps)
{
    if (sweeps >= 10 && sweep % (sweeps / 10) == 0) {
        std::cerr << '.';
    }
}

// Neumann sweep over the whole image. The neighbour sums follow one order per place (right, below, left,
// above, dropping the missing ones); `update(u, sum, f, k)` returns the new sample for k neighbours.
template <class Update>
void neumannSweep(const vigra::BasicImage<float>& f, vigra::BasicImage<float>& u, Update update)
{
    const int w = u.width();
    const int h = u.height();
    const int c = w - 1;
    const int r = h - 1;
    for (int y = 0; y <= r; ++y) {
        float* row = &u(0, y);
        const float* above = y > 0 ? &u(0, y - 1) : nullptr;
        const float* below = y < r ? &u(0, y + 1) : nullptr;
        const float* frow = &f(0, y);
        for (int x = 0; x <= c; ++x) {
            float sum = 0.0f;
            if (y == 0) {
                // top row: right, below, left
                if (x == 0) {
                    sum = row[1] + below[0];
                } else if (x < c) {
                    sum = (row[x + 1] + below[x]) + row[x - 1];
                } else {
                    sum = below[x] + row[x - 1];
                }
            } else if (y < r) {
                if (x == 0) {
                    sum = (row[1] + above[0]) + below[0];
                } else if (x < c) {
                    sum = ((row[x + 1] + below[x]) + row[x - 1]) + above[x];
                } else {
                    sum = (below[x] + row[x - 1]) + above[x];
                }
            } else {
                if (x == 0) {
                    sum = row[1] + above[0];
                } else if (x < c) {
                    sum = (row[x + 1] + row[x - 1]) + above[x];
                } else {
                    sum = row[x - 1] + above[x];
                }
            }
            const bool edgeX = x == 0 || x == c;
            const bool edgeY = y == 0 || y == r;
            const int k = (4 - int(edgeX)) - int(edgeY);
            row[x] = update(row[x], sum, frow[x], k);
        }
    }
}

// Sweep over the inner samples only (k = 4); the outermost rows and columns stay as they are.
template <class Update>
void innerSweep(const vigra::BasicImage<float>& f, vigra::BasicImage<float>& u, Update update)
{
    const int w = u.width();
    const int h = u.height();
    for (int y = 1; y + 1 < h; ++y) {
        float* row = &u(0, y);
        const float* above = &u(0, y - 1);
        const float* below = &u(0, y + 1);
        const float* frow = &f(0, y);
        for (int x = 1; x + 1 < w; ++x) {
            const float sum = ((row[x + 1] + below[x]) + row[x - 1]) + above[x];
            row[x] = update(row[x], sum, frow[x], 4);
        }
    }
}

void copyBoundary(const vigra::BasicImage<float>& boundary, vigra::BasicImage<float>& u)
{
    const int w = u.width();
    const int h = u.height();
    if (w == 0 || h == 0) {
        return;
    }
    for (int x = 0; x < w; ++x) {
        u(x, 0) = boundary(x, 0);
        u(x, h - 1) = boundary(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        u(0, y) = boundary(0, y);
        u(w - 1, y) = boundary(w - 1, y);
    }
}

// (k·u − Σ + f) × ω × (−1/k), written per k as × −0.5, ÷ −3 and × −0.25.
float sorUpdate(float u, float sum, float f, int k)
{
    const float correction = ((float(k) * u - sum) + f) * kSorOmega;
    if (k == 2) {
        return u + correction * -0.5f;
    }
    if (k == 3) {
        return u + correction / -3.0f;
    }
    return u + correction * -0.25f;
}

float gaussSeidelUpdate(float, float sum, float f, int k)
{
    if (k == 2) {
        return (sum - f) * 0.5f;
    }
    if (k == 3) {
        return (sum - f) / 3.0f;
    }
    return (sum - f) * 0.25f;
}

void checkSizes(const vigra::BasicImage<float>& a, const vigra::BasicImage<float>& b, const char* message)
{
    vigra_precondition(a.width() == b.width() && a.height() == b.height(), message);
}

using Update = float (*)(float, float, float, int);

// N Neumann sweeps over the whole image; lines of one sample are left alone.
void relaxNeumann(const vigra::BasicImage<float>& f, vigra::BasicImage<float>& u, long long sweeps,
                  Update update)
{
    if (u.width() < 2 || u.height() < 2) {
        return;
    }
    for (long long s = 0; s < sweeps; ++s) {
        progressDot(s, sweeps);
        neumannSweep(f, u, update);
    }
}

// The boundary copied first (also without sweeps), then N sweeps over the inner samples.
void relaxInner(const vigra::BasicImage<float>& boundary, const vigra::BasicImage<float>& f,
                vigra::BasicImage<float>& u, long long sweeps, Update update)
{
    copyBoundary(boundary, u);
    for (long long s = 0; s < sweeps; ++s) {
        progressDot(s, sweeps);
        innerSweep(f, u, update);
    }
}

} // namespace

void gdhdrcSOR(const vigra::BasicImage<float>& f, vigra::BasicImage<float>& u, int n)
{
    checkSizes(f, u, "orv::gdhdrcSOR(): f and u differ in size.\n");
    relaxNeumann(f, u, scaledSweeps(n, 0.0004f, f.width(), f.height()), sorUpdate);
}

void gdhdrcSOR(const vigra::BasicImage<float>& boundary, const vigra::BasicImage<float>& f,
               vigra::BasicImage<float>& u, int n)
{
    checkSizes(f, u, "orv::gdhdrcSOR(): f and u differ in size.\n");
    checkSizes(boundary, u, "orv::gdhdrcSOR(): boundary and u differ in size.\n");
    relaxInner(boundary, f, u, scaledSweeps(n, 0.0004f, f.width(), f.height()), sorUpdate);
}

void gdhdrcGaussSeidel(const vigra::BasicImage<float>& f, vigra::BasicImage<float>& u, int n)
{
    checkSizes(f, u, "orv::gdhdrcGaussSeidel(): f and u differ in size.\n");
    relaxNeumann(f, u, n > 0 ? n : 0, gaussSeidelUpdate);
}

void gdhdrcGaussSeidel(const vigra::BasicImage<float>& boundary, const vigra::BasicImage<float>& f,
                       vigra::BasicImage<float>& u, int n)
{
    checkSizes(f, u, "orv::gdhdrcGaussSeidel(): f and u differ in size.\n");
    checkSizes(boundary, u, "orv::gdhdrcGaussSeidel(): boundary and u differ in size.\n");
    relaxInner(boundary, f, u, scaledSweeps(n, 0.002f, f.width(), f.height()), gaussSeidelUpdate);
}

} // namespace orv
