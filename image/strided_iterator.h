#pragma once

#include <iterator>

#include <boost/iterator/iterator_adaptor.hpp>

namespace orv {
namespace detail {

/// A position that advances by a rational stride, q + r/d positions per step on average, so that
/// k steps reach k·q + floor-like(k·r/d) without accumulating rounding. The base iterator holds the
/// position (`boost::counting_iterator<int>`); the phase f carries the fraction.
///
/// State: position p, whole step q ≥ 0, remainder 0 ≤ r < d, period d > 0, phase 0 ≤ f < d.
/// One step forward: p += q; f −= r; when f < 0: f += d and p += 1. One step back mirrors it.
/// Two iterators are equal when position and phase are equal.
///
/// A plain value; safe on any thread for distinct objects.
template <class Base>
class strided_iterator : public boost::iterator_adaptor<strided_iterator<Base>, Base, boost::use_default,
                                                        boost::random_access_traversal_tag> {
    using Adaptor = boost::iterator_adaptor<strided_iterator<Base>, Base, boost::use_default,
                                            boost::random_access_traversal_tag>;
    friend class boost::iterator_core_access;

    int wholeStep = 1;
    int stepRemainder = 0;
    int stepPeriod = 1;
    int stepPhase = 0;

public:
    using difference_type = typename Adaptor::difference_type;

    strided_iterator() = default;
    /// At position, with whole step q, remainder r, period d and phase f.
    /// Preconditions: q ≥ 0, d > 0, 0 ≤ r < d, 0 ≤ f < d (not checked).
    strided_iterator(Base position, int q, int r, int d, int f)
        : Adaptor(position), wholeStep(q), stepRemainder(r), stepPeriod(d), stepPhase(f)
    {}

    /// The current position (a reference into the base iterator).
    const int& position() const { return *this->base_reference(); }
    int step() const { return wholeStep; }
    int remainder() const { return stepRemainder; }
    int period() const { return stepPeriod; }
    int phase() const { return stepPhase; }

    /// Replaces the stride and phase; the position stays. Same preconditions as the constructor.
    void stride(int q, int r, int d, int f)
    {
        wholeStep = q;
        stepRemainder = r;
        stepPeriod = d;
        stepPhase = f;
    }

    /// Signed number of steps that take other to this iterator. Both must belong to the same walk
    /// (same stride, reachable from each other); otherwise the count does not end. A walk whose
    /// step is zero (q = r = 0) never leaves its position: the result is then 0.
    long long difference(const strided_iterator& other) const
    {
        const long long perPeriod = static_cast<long long>(wholeStep) * stepPeriod + stepRemainder;
        if (perPeriod == 0) {
            return 0;
        }
        // Estimate from the average stride (truncated toward zero), then count the last steps.
        const long long k0 = (static_cast<long long>(position()) - other.position()) * stepPeriod / perPeriod;
        strided_iterator walker(other);
        walker.advance(static_cast<difference_type>(k0));
        long long count = 0;
        if (!equal(walker)) {
            const bool forward = position() > walker.position() ||
                                 (position() == walker.position() && stepPhase <= walker.stepPhase);
            const long long direction = forward ? 1 : -1;
            while (!equal(walker)) {
                if (forward) {
                    walker.increment();
                } else {
                    walker.decrement();
                }
                count += direction;
            }
        }
        return k0 + count;
    }

private:
    void increment()
    {
        this->base_reference() += static_cast<difference_type>(wholeStep);
        stepPhase -= stepRemainder;
        if (stepPhase < 0) {
            stepPhase += stepPeriod;
            ++this->base_reference();
        }
    }

    void decrement()
    {
        this->base_reference() -= static_cast<difference_type>(wholeStep);
        stepPhase += stepRemainder;
        if (stepPhase >= stepPeriod) {
            stepPhase -= stepPeriod;
            --this->base_reference();
        }
    }

    // Moving by n single steps, in closed form: the phase is brought back into [0, d) by whole
    // periods, each worth one position.
    void advance(difference_type n)
    {
        const long long steps = static_cast<long long>(n);
        long long delta = static_cast<long long>(wholeStep) * steps;
        long long phase = static_cast<long long>(stepPhase) - static_cast<long long>(stepRemainder) * steps;
        if (phase < 0) {
            const long long periods = (-phase + stepPeriod - 1) / stepPeriod;
            delta += periods;
            phase += periods * stepPeriod;
        } else if (phase >= stepPeriod) {
            const long long periods = phase / stepPeriod;
            delta -= periods;
            phase -= periods * stepPeriod;
        }
        this->base_reference() += static_cast<difference_type>(delta);
        stepPhase = static_cast<int>(phase);
    }

    bool equal(const strided_iterator& other) const
    {
        return position() == other.position() && stepPhase == other.stepPhase;
    }

    difference_type distance_to(const strided_iterator& other) const
    {
        return static_cast<difference_type>(other.difference(*this));
    }
};

} // namespace detail
} // namespace orv
