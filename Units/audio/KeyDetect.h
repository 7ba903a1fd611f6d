#pragma once
// Key of a pitch-class profile by correlation with the major and minor key profiles.

// Values[24..35] hold the profile (pitch class 0 = C). Writes the 12 major correlations to
// Values[0..11] and the 12 minor ones to Values[12..23]; answers the best index: 0..11 the major
// key with tonic i, 12..23 the minor key with tonic i - 12.
int DetectKeyFromProfile(double* Values);
