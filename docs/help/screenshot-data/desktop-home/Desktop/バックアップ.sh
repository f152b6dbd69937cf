#!/bin/sh
echo バックアップ
