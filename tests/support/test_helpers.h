// Small helpers shared by the test programs: vector comparison and a notification sink that
// records what pages send and post.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "geometry/vector3d.h"
#include "project/notifications.h"

namespace nimbrel::test {

inline void ExpectNear(const Vector3D& actual, const Vector3D& expected, double tolerance = 1e-12)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class RecordingSink : public CNotificationSink {
public:
    void SendNotification(int message, void*) override { sent.push_back(message); }
    void PostNotification(int message, void* param) override { posted.push_back({message, param}); }
    std::vector<int> sent;
    std::vector<std::pair<int, void*>> posted;
};

}  // namespace nimbrel::test
