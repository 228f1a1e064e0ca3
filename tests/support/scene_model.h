// The scene worked out again in double precision from its formulas: the
// camera, the projection, the cube's placement, the shadow's flattening and
// the lighting, so that tests can say where each thing lands on the screen
// and which colour it has there without asking OpenGL or GLU.
#pragma once

#include <array>
#include <vector>

struct Vec3 {
    double x;
    double y;
    double z;
};

// Column-major, like OpenGL: row i, column j at index 4 * j + i.
using Mat4 = std::array<double, 16>;

Mat4 multiply(const Mat4& left, const Mat4& right);
std::array<double, 4> transform(const Mat4& matrix, const std::array<double, 4>& point);

// gluPerspective's and gluLookAt's matrices, written out.
Mat4 perspectiveMatrix(double fovy, double aspect, double nearPlane, double farPlane);
Mat4 lookAtMatrix(Vec3 eye, Vec3 centre, Vec3 up);

// The scene's own camera and its projection for a client area.
extern const Vec3 cameraEye;
extern const Vec3 lightPosition;
Mat4 viewMatrix();
Mat4 projectionMatrix(int width, int height);

// The cube's placement: up by 5 and turned 70 degrees about (-0.5, 0.3, -0.8).
Vec3 cubeToWorld(Vec3 model);
Vec3 cubeDirectionToWorld(Vec3 model);

// Where the line from the light through a world point meets the shadow plane.
Vec3 flattenOntoShadowPlane(Vec3 world);
extern const double shadowPlaneHeight;

// A point in the window, in pixels from the top-left corner; pixel (i, j) of
// an image read top row first covers [i, i + 1) x [j, j + 1).
struct Point2 {
    double x;
    double y;
};

Point2 toWindow(Vec3 world, int width, int height);
// The point of the horizontal plane z = height that pixel (i, j)'s centre shows.
Vec3 pointOnPlaneSeenAt(int i, int j, double height, int width, int windowHeight);

struct CubeFace {
    const char* name;
    Vec3 normal;
    Vec3 vertices[4];
    float colour[3];
};
extern const CubeFace cubeFaces[6];
bool cameraSees(const CubeFace& face);

extern const Vec3 floorCorners[4];
extern const float floorColour[3];

// c * (0.9 + max(0, N.L)) for each channel, clamped to 1, in steps of 1/255.
std::array<double, 3> litColour(const float colour[3], Vec3 point, Vec3 normal);

// Convex outlines in window coordinates.
std::vector<Point2> convexHull(std::vector<Point2> points);
// How far inside the convex outline p lies; negative outside.
double insideBy(const std::vector<Point2>& convex, Point2 p);

std::vector<Point2> floorOutline(int width, int height);
std::vector<Point2> cubeOutline(int width, int height);
std::vector<Point2> faceOutline(const CubeFace& face, int width, int height);
std::vector<Point2> shadowOutline(int width, int height);
// The shadow's corners on the plane, in world coordinates.
std::vector<Vec3> shadowCorners();
