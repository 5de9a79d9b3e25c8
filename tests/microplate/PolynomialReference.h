#pragma once
// The independent reference of the cubic standard curve: the least-squares polynomial through the standards
// (x = OD, y = concentration), solved by Eigen's QR on the powers of x, never by the program's own polynomial.
#include "microplate/MBYModel.h"

#include <Eigen/Dense>
#include <cmath>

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
