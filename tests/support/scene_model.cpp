// The scene's geometry and lighting in double precision, from the formulas
// rather than from the program's own code or GLU.
#include "scene_model.h"

#include <algorithm>
#include <cmath>

namespace {

// Computes where the scene's parts should appear in the window and how they should be lit. Corners
// go from model to world space through cubeToWorld, for the shadow on through
// flattenOntoShadowPlane, then through toWindow into pixels, where convexHull makes an outline and
// insideBy measures how deep a point lies in it. pointOnPlaneSeenAt goes the other way, from a
// pixel to a point on a plane. Matrices are stored by columns as in OpenGL, with row r of column c
// at 4 * c + r.
constexpr double pi = 3.14159265358979323846;
constexpr double fovyDegrees = 45.0;
constexpr double zNear = 1.0;
constexpr double zFar = 100.0;

Vec3 minus(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 scaled(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
// The vector must not be zero, or this divides by zero.
Vec3 unit(Vec3 a) { return scaled(a, 1.0 / std::sqrt(dot(a, a))); }

Mat4 identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// The rotation glRotate describes, about a unit axis.
Mat4 rotation(double degrees, Vec3 axis)
{
    const Vec3 a = unit(axis);
    const double c = std::cos(degrees * pi / 180.0);
    const double s = std::sin(degrees * pi / 180.0);
    const double t = 1.0 - c;
    Mat4 m = identity();
    m[0] = a.x * a.x * t + c;
    m[1] = a.y * a.x * t + a.z * s;
    m[2] = a.z * a.x * t - a.y * s;
    m[4] = a.x * a.y * t - a.z * s;
    m[5] = a.y * a.y * t + c;
    m[6] = a.z * a.y * t + a.x * s;
    m[8] = a.x * a.z * t + a.y * s;
    m[9] = a.y * a.z * t - a.x * s;
    m[10] = a.z * a.z * t + c;
    return m;
}

// The two turns of the frame together: their axes are opposite, so 80 - 10.
const Mat4& cubeTurn()
{
    // Built on the first call and then kept; rotation brings the axis to unit length itself.
    static const Mat4 turn = rotation(70.0, {-0.5, 0.3, -0.8});
    return turn;
}

// With w = 1 a matrix's translation applies, as for points; with w = 0 it drops out, as for
// directions.
Vec3 apply(const Mat4& m, Vec3 p, double w)
{
    const auto r = transform(m, {p.x, p.y, p.z, w});
    return {r[0], r[1], r[2]};
}

// Twice the signed area of the triangle o, a, b: its sign tells on which side of the line from o
// to a the point b lies, and 0 means that they are in line.
double cross2(Point2 o, Point2 a, Point2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

std::vector<Point2> outlineOf(const std::vector<Vec3>& world, int width, int height)
{
    std::vector<Point2> points;
    points.reserve(world.size());
    for (const Vec3& p : world) {
        points.push_back(toWindow(p, width, height));
    }
    return convexHull(points);
}

std::vector<Vec3> placedCubeCorners()
{
    std::vector<Vec3> corners;
    corners.reserve(8);
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the signs of x, y and z: i = 5 gives (1, -1, 1).
        corners.push_back(
            cubeToWorld({(i & 1) != 0 ? 1.0 : -1.0, (i & 2) != 0 ? 1.0 : -1.0, (i & 4) != 0 ? 1.0 : -1.0}));
    }
    return corners;
}

}  // namespace

const Vec3 cameraEye = {0.0, -7.0, 15.0};
const Vec3 lightPosition = {0.0, 0.0, 15.0};
const double shadowPlaneHeight = 0.05;

const CubeFace cubeFaces[6] = {
    {"red face (z = +1)", {0, 0, 1}, {{-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}}, {0.8f, 0, 0}},
    {"yellow face (x = -1)", {-1, 0, 0}, {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}}, {0.8f, 0.8f, 0}},
    {"green face (x = +1)", {1, 0, 0}, {{1, 1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1}}, {0, 0.8f, 0}},
    {"magenta face (y = +1)", {0, 1, 0}, {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}}, {0.8f, 0, 0.8f}},
    {"blue face (y = -1)", {0, -1, 0}, {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}}, {0, 0, 0.8f}},
    {"cyan face (z = -1)", {0, 0, -1}, {{1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}}, {0, 0.8f, 0.8f}},
};

const Vec3 floorCorners[4] = {{-4, 4, 0}, {4, 4, 0}, {4, -4, 0}, {-4, -4, 0}};
const float floorColour[3] = {0.25f, 0.25f, 0.25f};

Mat4 multiply(const Mat4& left, const Mat4& right)
{
    Mat4 product{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                // Applied to a point, the product does right first and then left.
                sum += left[4 * k + row] * right[4 * column + k];
            }
            product[4 * column + row] = sum;
        }
    }
    return product;
}

std::array<double, 4> transform(const Mat4& matrix, const std::array<double, 4>& point)
{
    std::array<double, 4> result{};
    for (int row = 0; row < 4; ++row) {
        for (int k = 0; k < 4; ++k) {
            result[row] += matrix[4 * k + row] * point[k];
        }
    }
    return result;
}

Mat4 perspectiveMatrix(double fovy, double aspect, double nearPlane, double farPlane)
{
    // Dividing by 360 turns the full angle in degrees into half of it in radians; for 45 degrees f
    // is about 2.414.
    const double f = 1.0 / std::tan(fovy * pi / 360.0);
    Mat4 m{};
    m[0] = f / aspect;
    m[5] = f;
    // With m[14] this maps the near plane to depth -1 and the far plane to +1 after the division
    // by w, which m[11] makes the distance in front of the eye.
    m[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    m[11] = -1.0;
    m[14] = 2.0 * farPlane * nearPlane / (nearPlane - farPlane);
    return m;
}

Mat4 lookAtMatrix(Vec3 eye, Vec3 centre, Vec3 up)
{
    const Vec3 forward = unit(minus(centre, eye));
    // up must not be parallel to the line of sight, since the cross product would then be zero.
    const Vec3 side = unit(cross(forward, up));
    // Already of unit length, because side and forward are unit vectors at right angles.
    const Vec3 upward = cross(side, forward);
    // Rows side, upward and -forward, then the eye moved to the origin.
    Mat4 m = identity();
    const Vec3 rows[3] = {side, upward, scaled(forward, -1.0)};
    for (int row = 0; row < 3; ++row) {
        m[row] = rows[row].x;
        m[4 + row] = rows[row].y;
        m[8 + row] = rows[row].z;
        m[12 + row] = -dot(rows[row], eye);
    }
    return m;
}

Mat4 viewMatrix()
{
    return lookAtMatrix(cameraEye, {0, 0, 0}, {0, 0, 1});
}

Mat4 projectionMatrix(int width, int height)
{
    return perspectiveMatrix(fovyDegrees, static_cast<double>(width) / height, zNear, zFar);
}

Vec3 cubeToWorld(Vec3 model)
{
    const Vec3 turned = apply(cubeTurn(), model, 1.0);
    // The cube is turned about its own centre first and then lifted by 5; in the other order it
    // would swing around the origin.
    return {turned.x, turned.y, turned.z + 5.0};
}

Vec3 cubeDirectionToWorld(Vec3 model)
{
    return apply(cubeTurn(), model, 0.0);
}

Vec3 flattenOntoShadowPlane(Vec3 world)
{
    const double k = lightPosition.z - shadowPlaneHeight;
    // Stretches the line from the light through the point until it meets the plane. This works
    // because the light has x = y = 0. A point at height 5 gets 14.95 / 10 = 1.495, so x = 1 lands
    // at 1.495. The point must lie below the light.
    const double scale = k / (lightPosition.z - world.z);
    return {world.x * scale, world.y * scale, shadowPlaneHeight};
}

Point2 toWindow(Vec3 world, int width, int height)
{
    const auto clip = transform(multiply(projectionMatrix(width, height), viewMatrix()), {world.x, world.y, world.z, 1.0});
    const double ndcX = clip[0] / clip[3];
    const double ndcY = clip[1] / clip[3];
    // y is turned over because window rows count from the top: ndcY = 1 gives 0 and -1 gives the
    // height.
    return {(ndcX + 1.0) / 2.0 * width, (1.0 - ndcY) / 2.0 * height};
}

Vec3 pointOnPlaneSeenAt(int i, int j, double height, int width, int windowHeight)
{
    // The added half aims at the middle of the pixel: column 0 of 500 gives -0.998, not -1.
    const double ndcX = 2.0 * (i + 0.5) / width - 1.0;
    const double ndcY = 1.0 - 2.0 * (j + 0.5) / windowHeight;
    const double tanHalf = std::tan(fovyDegrees * pi / 360.0);
    const double aspect = static_cast<double>(width) / windowHeight;
    const Vec3 forward = unit(minus({0, 0, 0}, cameraEye));
    const Vec3 side = unit(cross(forward, {0, 0, 1}));
    const Vec3 upward = cross(side, forward);
    const Vec3 ray = {
        forward.x + side.x * ndcX * tanHalf * aspect + upward.x * ndcY * tanHalf,
        forward.y + side.y * ndcX * tanHalf * aspect + upward.y * ndcY * tanHalf,
        forward.z + side.z * ndcX * tanHalf * aspect + upward.z * ndcY * tanHalf,
    };
    // Chosen so that the ray reaches exactly the given height; the ray must not run level, or
    // ray.z would be 0.
    const double t = (height - cameraEye.z) / ray.z;
    return {cameraEye.x + t * ray.x, cameraEye.y + t * ray.y, height};
}

bool cameraSees(const CubeFace& face)
{
    // The cube reaches from -1 to 1, so a face's unit normal is also the position of its centre.
    const Vec3 centre = cubeToWorld(face.normal);
    return dot(cubeDirectionToWorld(face.normal), minus(cameraEye, centre)) > 0.0;
}

std::array<double, 3> litColour(const float colour[3], Vec3 point, Vec3 normal)
{
    const double cosine = dot(unit(normal), unit(minus(lightPosition, point)));
    // A surface turned away from the light keeps the factor 0.9, and one facing it squarely gets
    // 1.9. The floor's 0.25 then becomes 0.475, or about 121 of 255, while a cube face's 0.8 would
    // pass 1 and is cut to 255.
    const double factor = 0.9 + std::max(0.0, cosine);
    std::array<double, 3> lit{};
    for (int c = 0; c < 3; ++c) {
        // cppcheck 2.10 misreads double{...} after an indexed store.
        // cppcheck-suppress constStatement
        lit[c] = 255.0 * std::min(1.0, double{colour[c]} * factor);
    }
    return lit;
}

std::vector<Point2> convexHull(std::vector<Point2> points)
{
    // The chain needs its points from left to right, with ties in x settled by y.
    std::sort(points.begin(), points.end(),
              [](Point2 a, Point2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (points.size() < 3) {
        return points;
    }
    // Andrew's monotone chain.
    std::vector<Point2> hull(2 * points.size());
    std::size_t n = 0;
    for (const Point2& p : points) {
        // Drops the last point while it makes no strict left turn, so points in line with their
        // neighbours, and repeated ones, do not stay as corners.
        while (n >= 2 && cross2(hull[n - 2], hull[n - 1], p) <= 0) {
            --n;
        }
        hull[n++] = p;
    }
    // Keeps the way back from removing points of the finished first chain.
    const std::size_t lower = n + 1;
    // Starts at the last point but one, as the first pass has just ended on the last.
    for (auto it = points.rbegin() + 1; it != points.rend(); ++it) {
        while (n >= lower && cross2(hull[n - 2], hull[n - 1], *it) <= 0) {
            --n;
        }
        hull[n++] = *it;
    }
    // The second pass ends on the starting point again, so that repeated entry is cut off.
    hull.resize(n - 1);
    return hull;
}

double insideBy(const std::vector<Point2>& convex, Point2 p)
{
    // The hull runs one way round; either orientation is accepted.
    double area = 0.0;
    for (std::size_t i = 0; i < convex.size(); ++i) {
        // Adds up the triangles fanned out from corner 0; only the sign of the sum is used, to
        // tell which way round the hull runs.
        area += cross2(convex[0], convex[i], convex[(i + 1) % convex.size()]);
    }
    const double sign = area >= 0.0 ? 1.0 : -1.0;
    double nearest = 1e300;
    for (std::size_t i = 0; i < convex.size(); ++i) {
        const Point2 a = convex[i];
        const Point2 b = convex[(i + 1) % convex.size()];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // The distance from p to this edge's line in pixels, positive on the inner side. The
        // smallest one is thus positive inside the hull and negative outside.
        nearest = std::min(nearest, sign * cross2(a, b, p) / length);
    }
    return nearest;
}

std::vector<Point2> floorOutline(int width, int height)
{
    // A convex flat shape stays convex in perspective while it lies in front of the camera, so the
    // hull of its corners is its outline.
    return outlineOf({std::begin(floorCorners), std::end(floorCorners)}, width, height);
}

std::vector<Point2> cubeOutline(int width, int height)
{
    return outlineOf(placedCubeCorners(), width, height);
}

std::vector<Point2> faceOutline(const CubeFace& face, int width, int height)
{
    std::vector<Vec3> corners;
    for (const Vec3& v : face.vertices) {
        corners.push_back(cubeToWorld(v));
    }
    return outlineOf(corners, width, height);
}

std::vector<Vec3> shadowCorners()
{
    std::vector<Vec3> corners;
    for (const Vec3& p : placedCubeCorners()) {
        // All eight corners are projected, including those that fall inside the shadow; the hull
        // in shadowOutline drops them.
        corners.push_back(flattenOntoShadowPlane(p));
    }
    return corners;
}

std::vector<Point2> shadowOutline(int width, int height)
{
    return outlineOf(shadowCorners(), width, height);
}
