// The arc of an item thrown at a 3-D point, shared by the characters who throw at a point.
#pragma once

class MWElementActorHuman;
class MWElementProjectile;
class MWVector3D;

// Sends the item from the thrower's eye towards the point: a short throw (below 20,000 in the
// squared distance, the screen's y counted 1.33 times) climbs to 60, a longer one to 40. The
// item takes the thrower's display layer and location and is updated once.
void LaunchFromEye(const MWElementActorHuman& thrower, MWElementProjectile& item,
                   const MWVector3D& point, float gravity);
