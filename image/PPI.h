#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace orv {

/// Walks along one axis of a pyramid level (see `PyramidPreviewImage`).
///
/// A view defines a grid of virtual samples; virtual sample i sits on the level position
/// A(i) = floor(i·L / S), S = viewSize − 1, L = levelSize − 1 (floor towards minus infinity, so the
/// mapping continues past both ends of the view). The walk visits, in increasing order, every position
/// of the union of the neighbourhoods [A(i) − h, A(i) + h] over all integers i. Positions carry an
/// origin: a walk with origin n reports level position p as p + n, which turns level positions into
/// indices of a buffer whose first element is level position −n.
///
/// A view or a level of a single sample along the axis (S = 0 or L = 0) has no slope to map with: every
/// virtual sample then sits on level position 0 and the walk steps through consecutive positions in both
/// directions, so that margins and overhang still bound what a level stores.
///
/// Integer only: one division when a walk is created, additions per step.
template <class T>
struct PPI {
    static_assert(std::is_integral<T>::value, "orv::PPI: positions are integers");

    /// The state of a walk along one axis. Steps move to the next or previous position of the union;
    /// the step counter makes two walks of the same axis comparable (their difference is the difference
    /// of their counters).
    ///
    /// Thread contract: a plain value.
    class IntervalIterator {
    public:
        using difference_type = std::ptrdiff_t;

        /// A walk on the anchor of virtual sample `sample` (offset 0), moved `steps` steps forward
        /// (backward when negative); the step counter is 0 there.
        /// @param viewCount number of virtual samples of the whole view along the axis (≥ 1)
        /// @param levelCount number of level positions along the axis (≥ 1)
        /// @param halfWidth half-width h of the neighbourhood kept around each anchor (≥ 0)
        /// @param origin added to every reported position
        IntervalIterator(int viewCount, int levelCount, int halfWidth, int sample, T origin,
                         difference_type steps = 0)
            : currentPosition(origin), halfWidth(halfWidth), currentOffset(0), currentAnchor(origin),
              quotient(0), remainder(0), denominator(viewCount - 1), error(1), stepCount(0)
        {
            const int levelLast = levelCount - 1;
            if (denominator >= 1 && levelLast >= 1) {
                quotient = levelLast / denominator;
                remainder = levelLast % denominator;
                // A(sample) = q·sample + floor(r·sample / S); e = S − (r·sample mod S) lies in [1, S].
                const std::int64_t t = std::int64_t(remainder) * sample;
                std::int64_t carry = t / denominator;
                if (t % denominator < 0) {
                    carry -= 1;
                }
                currentAnchor = T(std::int64_t(origin) + std::int64_t(quotient) * sample + carry);
                error = int(denominator - (t - carry * denominator));
            } else {
                denominator = 1;
            }
            currentPosition = currentAnchor;
            *this += steps;
            stepCount = 0;
        }

        /// Current position, origin included.
        T position() const { return currentPosition; }

        /// Anchor the position is currently measured from, origin included.
        T anchor() const { return currentAnchor; }

        /// Offset of the position from the current anchor, in [−h, h].
        int offset() const { return currentOffset; }

        /// Steps taken since creation: +1 per forward step, −1 per backward step.
        std::int64_t steps() const { return stepCount; }

        /// One step to the next position of the union.
        IntervalIterator& operator++()
        {
            ++stepCount;
            ++currentOffset;
            if (currentOffset > halfWidth) {
                const T p = currentPosition;
                if (constantMapping()) {
                    currentAnchor += currentOffset - halfWidth;
                    currentOffset = halfWidth;
                } else {
                    while (currentAnchor <= p) {
                        nextSample();
                    }
                    currentOffset = int(p + 1 - currentAnchor);
                    if (currentOffset < -halfWidth) {
                        currentOffset = -halfWidth;
                    }
                }
            }
            currentPosition = currentAnchor + currentOffset;
            return *this;
        }

        /// One step to the previous position of the union.
        IntervalIterator& operator--()
        {
            --stepCount;
            --currentOffset;
            if (currentOffset < -halfWidth) {
                const T p = currentPosition;
                if (constantMapping()) {
                    currentAnchor += currentOffset + halfWidth;
                    currentOffset = -halfWidth;
                } else {
                    while (currentAnchor >= p) {
                        previousSample();
                    }
                    currentOffset = int(p - 1 - currentAnchor);
                    if (currentOffset > halfWidth) {
                        currentOffset = halfWidth;
                    }
                }
            }
            currentPosition = currentAnchor + currentOffset;
            return *this;
        }

        IntervalIterator operator++(int)
        {
            IntervalIterator before = *this;
            ++*this;
            return before;
        }

        IntervalIterator operator--(int)
        {
            IntervalIterator before = *this;
            --*this;
            return before;
        }

        /// |n| steps forward (backward when n is negative); linear in |n|.
        IntervalIterator& operator+=(difference_type n)
        {
            for (; n > 0; --n) {
                ++*this;
            }
            for (; n < 0; ++n) {
                --*this;
            }
            return *this;
        }

        IntervalIterator& operator-=(difference_type n) { return *this += -n; }

        IntervalIterator operator+(difference_type n) const
        {
            IntervalIterator moved = *this;
            moved += n;
            return moved;
        }

        IntervalIterator operator-(difference_type n) const { return *this + -n; }

        /// Difference of the step counters; meaningful for two walks of the same axis.
        difference_type operator-(const IntervalIterator& other) const
        {
            return difference_type(stepCount - other.stepCount);
        }

        bool operator==(const IntervalIterator& other) const { return stepCount == other.stepCount; }
        bool operator!=(const IntervalIterator& other) const { return stepCount != other.stepCount; }
        bool operator<(const IntervalIterator& other) const { return stepCount < other.stepCount; }
        bool operator<=(const IntervalIterator& other) const { return stepCount <= other.stepCount; }
        bool operator>(const IntervalIterator& other) const { return stepCount > other.stepCount; }
        bool operator>=(const IntervalIterator& other) const { return stepCount >= other.stepCount; }

    private:
        // No slope: a single-sample view or level (see the class comment).
        bool constantMapping() const { return quotient == 0 && remainder == 0; }

        void nextSample()
        {
            error -= remainder;
            currentAnchor += quotient;
            if (error < 1) {
                error += denominator;
                currentAnchor += 1;
            }
        }

        void previousSample()
        {
            error += remainder;
            currentAnchor -= quotient;
            if (error > denominator) {
                error -= denominator;
                currentAnchor -= 1;
            }
        }

        T currentPosition;      // level position plus origin
        int halfWidth;          // h
        int currentOffset;      // d = position − anchor, in [−h, h] after every step
        T currentAnchor;        // anchor of the current virtual sample, plus origin
        int quotient;           // q = L div S
        int remainder;          // r = L mod S
        int denominator;        // S
        int error;              // e, in [1, S]
        std::int64_t stepCount; // +1 per forward step, −1 per backward step
    };
};

} // namespace orv
