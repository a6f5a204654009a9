#include "operators/solvers/gdhdrcSOR.h"

#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <vigra/basicimage.hxx>

namespace {

using Image = vigra::BasicImage<float>;

Image filled(int w, int h, float (*value)(int, int))
{
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            image(x, y) = value(x, y);
        }
    }
    return image;
}

float bumpy(int x, int y)
{
    return std::sin(0.7f * float(x)) + 0.3f * float(y * y) - 0.1f * float(x * y);
}

// Largest |Σ(present neighbours) − k·u − f| over the image (Neumann: missing neighbours dropped), or over
// the inner samples only.
double largestDefect(const Image& u, const Image& f, bool innerOnly)
{
    double worst = 0.0;
    const int w = u.width();
    const int h = u.height();
    for (int y = innerOnly ? 1 : 0; y < (innerOnly ? h - 1 : h); ++y) {
        for (int x = innerOnly ? 1 : 0; x < (innerOnly ? w - 1 : w); ++x) {
            double sum = 0.0;
            int k = 0;
            const int dx[] = {1, -1, 0, 0};
            const int dy[] = {0, 0, 1, -1};
            for (int n = 0; n < 4; ++n) {
                const int nx = x + dx[n];
                const int ny = y + dy[n];
                if (nx >= 0 && nx < w && ny >= 0 && ny < h) {
                    sum += double(u(nx, ny));
                    ++k;
                }
            }
            worst = std::max(worst, std::fabs(sum - double(k) * double(u(x, y)) - double(f(x, y))));
        }
    }
    return worst;
}

// The right-hand side of a known field, so that the Neumann system is consistent.
Image rightHandSideOf(const Image& solution)
{
    Image f(solution.width(), solution.height(), 0.0f);
    const int w = solution.width();
    const int h = solution.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double sum = 0.0;
            int k = 0;
            if (x + 1 < w) {
                sum += double(solution(x + 1, y));
                ++k;
            }
            if (x > 0) {
                sum += double(solution(x - 1, y));
                ++k;
            }
            if (y + 1 < h) {
                sum += double(solution(x, y + 1));
                ++k;
            }
            if (y > 0) {
                sum += double(solution(x, y - 1));
                ++k;
            }
            f(x, y) = static_cast<float>(sum - double(k) * double(solution(x, y)));
        }
    }
    return f;
}

using Neumann = void (*)(const Image&, Image&, int);

struct ConvergenceCase {
    const char* what;
    Neumann relax;
    int n;
};

// A wrong k at corners or edges, a neighbour taken from the wrong side, or a wrong sign of the SOR
// correction makes the sweeps diverge or settle on another system, so the defect stays large.
TEST(GdhdrcDenseTest, NeumannSweepsSolveTheirSystem)
{
    const ConvergenceCase cases[] = {
        {"Gauss-Seidel, 3000 sweeps", orv::gdhdrcGaussSeidel, 3000},
        // trunc(n × 0.0004 × 7 × 6) sweeps: 1008 for n = 60000.
        {"SOR, 1008 sweeps", orv::gdhdrcSOR, 60000},
    };
    const Image solution = filled(7, 6, bumpy);
    const Image f = rightHandSideOf(solution);
    for (const ConvergenceCase& c : cases) {
        SCOPED_TRACE(c.what);
        Image u(7, 6, 0.0f);
        testing::internal::CaptureStderr(); // progress dots
        c.relax(f, u, c.n);
        testing::internal::GetCapturedStderr();
        EXPECT_LT(largestDefect(u, f, false), 1e-4);
    }
}

// The fixed-boundary forms solve the inner system with the copied boundary as Dirichlet values.
TEST(GdhdrcDenseTest, BoundarySweepsSolveTheInnerSystem)
{
    const Image solution = filled(6, 5, bumpy);
    const Image f = rightHandSideOf(solution);
    testing::internal::CaptureStderr(); // progress dots
    Image u1(6, 5, 0.0f);
    // trunc(n × 0.002 × 30) = 600 sweeps for n = 10000; trunc(n × 0.0004 × 30) = 600 for n = 50000.
    orv::gdhdrcGaussSeidel(solution, f, u1, 10000);
    EXPECT_LT(largestDefect(u1, f, true), 1e-4);
    Image u2(6, 5, 0.0f);
    orv::gdhdrcSOR(solution, f, u2, 50000);
    testing::internal::GetCapturedStderr();
    EXPECT_LT(largestDefect(u2, f, true), 1e-4);
}

struct NoSweepCase {
    const char* what;
    std::function<void(const Image& boundary, const Image& f, Image& u)> call;
    bool copiesBoundary;
};

// No sweep when the count is below 1: the three-argument forms leave u alone, the four-argument forms
// still copy the boundary. A count rounded up, or a loop that runs once before testing, changes u.
TEST(GdhdrcDenseTest, CountsBelowOneRunNoSweep)
{
    const NoSweepCase cases[] = {
        {"Gauss-Seidel n = 0",
         [](const Image&, const Image& f, Image& u) { orv::gdhdrcGaussSeidel(f, u, 0); }, false},
        {"Gauss-Seidel n = -3",
         [](const Image&, const Image& f, Image& u) { orv::gdhdrcGaussSeidel(f, u, -3); }, false},
        // 8 × 8: trunc(39 × 0.0004 × 64) = trunc(0.998) = 0.
        {"SOR n = 39", [](const Image&, const Image& f, Image& u) { orv::gdhdrcSOR(f, u, 39); }, false},
        {"SOR n = -1", [](const Image&, const Image& f, Image& u) { orv::gdhdrcSOR(f, u, -1); }, false},
        // trunc(7 × 0.002 × 64) = trunc(0.896) = 0.
        {"boundary Gauss-Seidel n = 7",
         [](const Image& b, const Image& f, Image& u) { orv::gdhdrcGaussSeidel(b, f, u, 7); }, true},
        {"boundary SOR n = 39", [](const Image& b, const Image& f, Image& u) { orv::gdhdrcSOR(b, f, u, 39); },
         true},
    };
    const Image boundary = filled(8, 8, [](int x, int y) { return float(100 + x + 10 * y); });
    const Image f = filled(8, 8, bumpy);
    const Image start = filled(8, 8, [](int x, int y) { return float(x - y) * 0.5f; });
    for (const NoSweepCase& c : cases) {
        SCOPED_TRACE(c.what);
        Image u = start;
        c.call(boundary, f, u);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool edge = x == 0 || y == 0 || x == 7 || y == 7;
                const float expected = c.copiesBoundary && edge ? boundary(x, y) : start(x, y);
                ASSERT_EQ(u(x, y), expected) << x << ", " << y;
            }
        }
    }
    // trunc(40 × 0.0004 × 64) = trunc(1.024) = 1 sweep.
    Image u = start;
    orv::gdhdrcSOR(f, u, 40);
    EXPECT_NE(u(3, 3), start(3, 3));
}

// The boundary stays in place while the inner samples move: a sweep that updated edge samples too would
// break the fixed boundary.
TEST(GdhdrcDenseTest, BoundarySweepsKeepTheOutermostSamples)
{
    const Image boundary = filled(5, 4, [](int x, int y) { return float(3 * x - y); });
    const Image f(5, 4, 1.0f);
    Image u(5, 4, 0.0f);
    orv::gdhdrcGaussSeidel(boundary, f, u, 100); // 4 sweeps
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            if (x == 0 || y == 0 || x == 4 || y == 3) {
                EXPECT_EQ(u(x, y), boundary(x, y)) << x << ", " << y;
            }
        }
    }
    EXPECT_NE(u(2, 1), 0.0f);
}

// One dot before every ⌊N/10⌋-th sweep: 25 sweeps give dots before sweeps 0, 2, …, 24; fewer than ten
// sweeps give none.
TEST(GdhdrcDenseTest, WritesProgressDots)
{
    const Image f(3, 3, 0.0f);
    Image u(3, 3, 0.0f);
    testing::internal::CaptureStderr();
    orv::gdhdrcGaussSeidel(f, u, 25);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(13, '.'));
    testing::internal::CaptureStderr();
    orv::gdhdrcGaussSeidel(f, u, 9);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Images of one row or column have no 2 × 2 structure: they stay as they are (no neighbour read past
// the image, which the sanitizer build would catch).
TEST(GdhdrcDenseTest, LinesAreLeftUnchanged)
{
    for (const vigra::Size2D& size : {vigra::Size2D(1, 6), vigra::Size2D(6, 1), vigra::Size2D(1, 1)}) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        const Image f(size, 1.0f);
        Image u(size, 2.0f);
        orv::gdhdrcGaussSeidel(f, u, 50);
        orv::gdhdrcSOR(f, u, 100000);
        for (const float v : u) {
            EXPECT_EQ(v, 2.0f);
        }
    }
}

TEST(GdhdrcDenseTest, SizeMismatchThrows)
{
    const Image f(4, 4, 0.0f);
    Image u(4, 5, 0.0f);
    EXPECT_THROW(orv::gdhdrcGaussSeidel(f, u, 1), vigra::PreconditionViolation);
    EXPECT_THROW(orv::gdhdrcSOR(f, f, u, 1), vigra::PreconditionViolation);
}

} // namespace
