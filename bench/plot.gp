# Log-log plot of median time against the number of ages, one line per tool.
# Usage: gnuplot -e "data='times.csv'; out='times.png'" plot.gp
set terminal pngcairo size 900,600 font ",11"
set output out
set datafile separator ","
set key outside right top autotitle columnhead noenhanced
set logscale xy
set format x "10^{%L}"
set xlabel "ages in the file (one per line)"
set ylabel "median whole-process time (s)"
set grid
set title "age_report and the tools a user would reach for" noenhanced
# Eleven tools, and gnuplot has eight colours of its own: three more.
set linetype 9 linecolor rgb "#8c564b" pointtype 9
set linetype 10 linecolor rgb "#17becf" pointtype 10
set linetype 11 linecolor rgb "#bcbd22" pointtype 11
plot for [col=2:12] data using 1:col with linespoints linewidth 2 linetype (col - 1)
