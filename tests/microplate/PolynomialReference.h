#pragma once
// The independent reference of the cubic standard curve: the least-squares polynomial through the standards
// (x = OD, y = concentration), solved by Eigen's QR on the powers of x, never by the program's own polynomial.
#include "microplate/MBYModel.h"

#include <Eigen/Dense>
#include <unsupported/Eigen/Polynomials>
#include <algorithm>
#include <cmath>
#include <vector>

// The coefficients from the constant term up, of the polynomial of `degree` through the first `count` standards.
inline Eigen::VectorXd ReferencePolynomial(const arraystStd &standards, int degree, int count = -1)
{
    const int n = count < 0 ? int(standards.size()) : count;
    Eigen::MatrixXd powers(n, degree + 1);
    Eigen::VectorXd y(n);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k <= degree; ++k)
            powers(i, k) = std::pow(standards[i].OD, k);
        y(i) = standards[i].Concentration;
    }
    return powers.colPivHouseholderQr().solve(y);
}

// The largest coefficient's size, the scale of a comparison of coefficients.
inline double CoefficientScale(const Eigen::VectorXd &coefficients)
{
    return coefficients.cwiseAbs().maxCoeff();
}

// The ODs where a cubic of these coefficients (constant term first) turns: the real roots of its derivative, by
// Eigen's polynomial solver (the eigenvalues of the companion matrix), in order; a double root is no turn.
inline std::vector<double> ReferenceTurns(const Eigen::VectorXd &coefficients)
{
    const Eigen::Vector3d derivative(coefficients(1), 2 * coefficients(2), 3 * coefficients(3));
    Eigen::PolynomialSolver<double, 2> solver;
    solver.compute(derivative);
    std::vector<double> roots;
    solver.realRoots(roots);
    std::sort(roots.begin(), roots.end());
    if (roots.size() == 2 && std::abs(roots[1] - roots[0]) < 1e-9 * std::max(1.0, std::abs(roots[0])))
        roots.clear();
    return roots;
}
